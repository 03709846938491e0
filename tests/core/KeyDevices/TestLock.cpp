#include <QJsonDocument>
#include <QTest>

#include "base/LogStore.h"
#include "core/KeyDevices/ConnectedLock.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "platform/Bluetooth/memory/MemoryBluetoothCentral.h"
#include "platform/Keychain/memory/MemoryKeychain.h"

using namespace quillmar;
using platform::MemoryKeychain;

namespace {

const SerialNumber LockSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs);
const LockId SampleLockId = *LockId::fromString(u"1A2B3C4D-0000-4000-8000-000000000001");

std::shared_ptr<Lock> makeLock(bool connectedKind)
{
    const CentralId central(QUuid::createUuid());
    if (connectedKind) {
        return std::make_shared<ConnectedLock>(central, SampleLockId, u"Laptop"_qs, LockSerial);
    }
    return std::make_shared<Lock>(central, SampleLockId, u"Laptop"_qs, LockSerial);
}

QByteArray itemText(const LockId& id)
{
    return QByteArray("\"") + id.uuidString().toUtf8() + '"';
}

} // namespace

class TestLock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void statusLabelsAndIcons_data()
    {
        QTest::addColumn<bool>("connectedKind");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<Lock::AuthState>("state");
        QTest::addColumn<bool>("hasCentral");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("primary");
        QTest::newRow("disabled whatever its state")
            << false << false << Lock::AuthState::authenticated << true << "Disabled"
            << "lock.slash" << false;
        QTest::newRow("authenticated with central")
            << false << true << Lock::AuthState::authenticated << true << "Connected"
            << "lock.open" << true;
        QTest::newRow("authenticated without central")
            << false << true << Lock::AuthState::authenticated << false << "Connected"
            << "lock" << false;
        QTest::newRow("not authenticated")
            << false << true << Lock::AuthState::notAuthenticated << true << "Not Connected"
            << "lock" << false;
        QTest::newRow("verifying") << false << true << Lock::AuthState::verifying << false << "Connecting"
                                   << "lock" << false;
        QTest::newRow("failure") << false << true << Lock::AuthState::failure << false << "Failure"
                                 << "lock" << false;
        QTest::newRow("connected kind in any state") << true << true << Lock::AuthState::failure << false << "Connected"
                                                     << "lock.open" << true;
        QTest::newRow("connected kind disabled") << true << false << Lock::AuthState::failure << false << "Disabled"
                                                 << "lock.slash" << false;
    }
    void statusLabelsAndIcons()
    {
        QFETCH(bool, connectedKind);
        QFETCH(bool, enabled);
        QFETCH(Lock::AuthState, state);
        QFETCH(bool, hasCentral);
        const std::shared_ptr<Lock> lock = makeLock(connectedKind);
        lock->setIsEnabled(enabled);
        lock->setState(state);
        if (hasCentral) {
            lock->setCentral(std::make_shared<platform::MemoryBluetoothCentral>());
        }
        QTEST(lock->statusLabel(), "label");
        QTEST(lock->iconName(), "icon");
        QTEST(lock->statusLabelColor() == LabelColor::primary, "primary");
    }

    void storedFormKeepsFiveKeysOnly()
    {
        const QJsonObject stored = QJsonDocument::fromJson(R"({"centralId":"5C0A3A52-9A4B-4C4B-9F0D-0123456789AB",
            "lockId":"1a2b3c4d-0000-4000-8000-000000000001","name":"Desk","isEnabled":false,
            "serialNumber":"0a:1b:2c:3d:4e:5f","extra":1})")
                                       .object();
        const std::shared_ptr<Lock> lock = Lock::fromJson(stored);
        QCOMPARE(lock->name(), u"Desk"_qs);
        QVERIFY(!lock->isEnabled());
        QCOMPARE(lock->state(), Lock::AuthState::notAuthenticated);
        QCOMPARE(lock->keyLockId().id(), u"1A2B3C4D:4E5F"_qs);
        QJsonObject expected = stored;
        expected.remove(u"extra"_qs);
        expected[u"centralId"_qs] = u"5c0a3a52-9a4b-4c4b-9f0d-0123456789ab"_qs;
        QCOMPARE(lock->toJson(), expected);
        // Equal by id alone.
        QVERIFY(*lock == *makeLock(false));

        for (const QString& key : { u"centralId"_qs, u"lockId"_qs, u"name"_qs, u"isEnabled"_qs, u"serialNumber"_qs }) {
            QJsonObject missing = stored;
            missing.remove(key);
            QVERIFY_THROWS_EXCEPTION(DecodingError, Lock::fromJson(missing));
        }
        QJsonObject badSerial = stored;
        badSerial[u"serialNumber"_qs] = u"0A:1B"_qs;
        QVERIFY_THROWS_EXCEPTION(DecodingError, Lock::fromJson(badSerial));
    }

    void localLockIdIsSharedAndNeverReplacedOnAFailedRead()
    {
        auto keychain = std::make_shared<MemoryKeychain>();
        const LocalLockId first(keychain);
        const std::optional<LockId> id = first.value();
        QVERIFY(id);
        QCOMPARE(keychain->items().value(u"localLockId"_qs), itemText(*id));
        // Another process over the same keychain sees the same id.
        QCOMPARE(LocalLockId(keychain).value(), id);

        keychain->failNext(MemoryKeychain::Call::Data);
        QVERIFY(!first.value());
        QCOMPARE(first.value(), id);

        // A missing item is the only case that makes a new one.
        keychain->remove(u"localLockId"_qs);
        const std::optional<LockId> replacement = first.value();
        QVERIFY(replacement && *replacement != *id);
        QCOMPARE(first.value(), replacement);

        // An item that does not decode is reported, not replaced.
        keychain->putRaw(u"localLockId"_qs, "42");
        QVERIFY(!LocalLockId(keychain).value());
        QCOMPARE(keychain->items().value(u"localLockId"_qs), QByteArray("42"));
    }

    void resetChangesEveryKeysKeyLockId()
    {
        auto keychain = std::make_shared<MemoryKeychain>();
        auto localLockId = std::make_shared<LocalLockId>(keychain);
        QVERIFY(localLockId->set(SampleLockId));
        KeyEnvironment environment;
        environment.localLockId = localLockId;
        const Fob fob(u"Fob"_qs, UserId(), LockSerial, EncryptionKey(AESKey(QByteArray(16, 'k'))), 0,
            FirmwareVersion(731), std::nullopt, {}, environment);
        QCOMPARE(fob.keyLockId()->id(), u"1A2B3C4D:4E5F"_qs);
        QCOMPARE(fob.keyLockId()->lockId, u"1a2b3c4d"_qs);

        const std::optional<LockId> fresh = localLockId->reset();
        QVERIFY(fresh);
        QCOMPARE(fob.lockId(), fresh);
        QCOMPARE(fob.keyLockId()->lockId, fresh->uuidString().left(8));

        const Fob withoutLockId(
            u"Fob"_qs, UserId(), LockSerial, EncryptionKey(AESKey(QByteArray(16, 'k'))), 0, FirmwareVersion(731));
        QVERIFY(!withoutLockId.keyLockId());
    }
};

QTEST_GUILESS_MAIN(TestLock)
#include "TestLock.moc"
