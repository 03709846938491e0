#include <QDBusConnection>
#include <QTest>

#include "app/KeyAuth/PairingPeripheralManager.h"
#include "base/LogStore.h"
#include "base/QMLogger.h"
#include "core/KeyDevices/FobCommands.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "core/KeyDevices/Lock.h"
#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "tests/support/FakeBluez.h"
#include "tests/support/LogLines.h"
#include "tests/support/PairingPhoneCentral.h"
#include "tests/support/PrivateDBusDaemon.h"
#include "tests/support/QueueDrained.h"

using namespace quillmar;
using quillmar::test::PairingPhoneCentral;
using Code = PairingPeripheralManager::PairingError::Code;
using Answer = PairingPhoneCentral::Answer;

namespace {

const QString SerialText = QStringLiteral("A1:B2:C3:D4:EE:FF");

QUuid uuid(const ServiceId& service)
{
    return service.rawValue();
}

} // namespace

// This computer as a lock that a phone pairs with: the advertisement and services, the exchange as a
// phone drives it with real crypto, and the answers to everything a phone may do out of turn.
class TestPairingPeripheralManager : public QObject {
    Q_OBJECT

    std::unique_ptr<platform::MemoryBluetoothRadio> m_radio;
    std::unique_ptr<PairingPeripheralManager> m_manager;
    LockId m_lockId;
    QList<float> m_progress;
    QList<PairingPeripheralManager::Result> m_results;

    void makeManager(std::optional<EncryptionKey> existing = std::nullopt)
    {
        m_manager = PairingPeripheralManager::make(*m_radio, *SerialNumber::fromString(SerialText), m_lockId, existing);
        m_manager->setProgress([this](float fraction) { m_progress.append(fraction); });
        m_manager->setCompletion([this](PairingPeripheralManager::Result result) { m_results.append(result); });
        QTRY_VERIFY(m_manager->radioState() == platform::BluetoothRadio::State::poweredOn);
        QTRY_COMPARE(m_radio->advertisements().size(), 1);
    }

    std::optional<Code> failure() const
    {
        if (m_results.size() != 1 || !m_results.constFirst().error()) {
            return std::nullopt;
        }
        return m_results.constFirst().error()->code();
    }

    // An additional pairing's short road up to the phone's challenge: `challenge` written, its answer read.
    static Answer challengeWith(PairingPhoneCentral& phone, const QByteArray& challenge)
    {
        phone.command(ControlPoint::readFob);
        phone.command(ControlPoint::readSalt);
        phone.command(ControlPoint::verifyLockKey);
        phone.writeData(challenge);
        return phone.readData();
    }

    static QByteArray sealed(const EncryptionKey& key, char fill)
    {
        return key.encrypt(QByteArray(16, fill), EncryptionKey::Padding::None)->rawValue();
    }

    static EncryptionKey existingKey()
    {
        const auto phone = *EllipticCurve::generateKeyPair();
        const auto lock = *EllipticCurve::generateKeyPair();
        const Salt salt = makeSalt();
        const EncryptionKey agreed = *lock.deriveKey(phone.publicKey(), salt);
        return EncryptionKey(agreed.aesKey(), salt, lock);
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_radio = std::make_unique<platform::MemoryBluetoothRadio>();
        m_lockId = LockId(LowercaseUUID(QUuid::createUuid()));
        m_progress.clear();
        m_results.clear();
    }

    void cleanup()
    {
        m_manager.reset();
        m_radio.reset();
    }

    void aFirstPairingEndsInALockForThePhone()
    {
        makeManager();
        const platform::BluetoothAdvertisingData advertised = m_radio->advertisements().constFirst();
        QCOMPARE(advertised.localName, QStringLiteral("QMG0EEFF"));
        QCOMPARE(advertised.serviceUuids, QList<QUuid> { uuid(GattServices::quillmarGo()) });
        QCOMPARE(m_radio->publishedServices().size(), 2);

        PairingPhoneCentral phone(*m_radio);
        const std::optional<EncryptionKey> key = phone.pairFirstTime();
        QVERIFY2(key, qPrintable(phone.failure()));
        QTRY_COMPARE(m_results.size(), 1);
        const std::optional<PairingPeripheralManager::Paired>& paired = m_results.constFirst().paired();
        QVERIFY(paired);
        QCOMPARE(paired->encryptionKey.rawValue(), key->rawValue());
        QCOMPARE(paired->lock->centralId().rawValue().uuid(), phone.identifier());
        QCOMPARE(paired->lock->id(), m_lockId);
        QCOMPARE(paired->lock->name(), QString());
        QCOMPARE(paired->lock->serialNumber(), *SerialNumber::fromString(SerialText));
        QList<int> tenths;
        for (const float fraction : std::as_const(m_progress)) {
            tenths.append(qRound(fraction * 10));
        }
        QCOMPARE(tenths, (QList<int> { 2, 3, 4, 6, 7, 8 }));
    }

    // A phone that already shares a key with this computer reuses it: the name says so, and the
    // additional service is published but not advertised.
    void anAdditionalPairingKeepsTheKey()
    {
        const EncryptionKey existing = existingKey();
        makeManager(existing);
        const platform::BluetoothAdvertisingData advertised = m_radio->advertisements().constFirst();
        QCOMPARE(advertised.localName, QStringLiteral("QMG1EEFF"));
        QCOMPARE(advertised.serviceUuids, QList<QUuid> { uuid(GattServices::quillmarGo()) });
        QCOMPARE(m_radio->publishedServices().size(), 3);
        QCOMPARE(m_radio->publishedServices().constLast().uuid, uuid(GattServices::quillmarGoAdditional()));

        PairingPhoneCentral phone(*m_radio);
        const std::optional<EncryptionKey> key = phone.pairAdditional(existing);
        QVERIFY2(key, qPrintable(phone.failure()));
        QTRY_COMPARE(m_results.size(), 1);
        QVERIFY(m_results.constFirst().paired());
        QCOMPARE(m_results.constFirst().paired()->encryptionKey.rawValue(), existing.rawValue());
    }

    void thePublicKeyIsReadInFourParts()
    {
        makeManager();
        PairingPhoneCentral phone(*m_radio);
        QCOMPARE(phone.command(ControlPoint::readFob).result, 0);
        QList<qsizetype> sizes;
        for (int read = 0; read < 5; ++read) {
            const Answer answer = phone.readData();
            QCOMPARE(answer.result, 0);
            sizes.append(answer.value.size());
        }
        QCOMPARE(sizes, (QList<qsizetype> { 16, 16, 16, 16, 0 }));
        QVERIFY(m_results.isEmpty());
    }

    void badCommandsEndThePairing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");

        QTest::newRow("no bytes") << QByteArray() << 6 << QStringLiteral("Unknown Command ");
        QTest::newRow("0x07") << QByteArray(1, '\x07') << 6 << QStringLiteral("Unknown Command 07");
        QTest::newRow("0x0A") << QByteArray(1, '\x0A') << 6 << QStringLiteral("Unknown Command 0A");
        QTest::newRow("salt first") << QByteArray(1, '\x02') << 14
                                    << QStringLiteral("Unlikely Error Invalid state on read salt command");
        QTest::newRow("date update first")
            << QByteArray(1, '\x06') << 14 << QStringLiteral("Unlikely Error Invalid state on date update");
    }
    void badCommandsEndThePairing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        QFETCH(QString, text);
        makeManager();
        PairingPhoneCentral phone(*m_radio);
        QCOMPARE(phone.writeControlPoint(bytes).result, result);
        QCOMPARE(m_results.size(), 1);
        QVERIFY(m_results.constFirst().error());
        QCOMPARE(m_results.constFirst().error()->userMessage(), text);
    }

    // Two bytes 00 05 read as "5"; command 3 is taken anywhere and changes nothing.
    void commandsReadAsDecimalText()
    {
        makeManager();
        PairingPhoneCentral phone(*m_radio);
        QCOMPARE(phone.command(ControlPoint::readFob).result, 0);
        QCOMPARE(phone.command(ControlPoint::generateSharedSecret).result, 0);
        QCOMPARE(m_manager->state().kind, PairingPeripheralManager::State::Kind::sendingLocalPublicKey);
        QCOMPARE(qRound(m_progress.constLast() * 10), 5);
        QCOMPARE(phone.writeControlPoint(QByteArray::fromHex("0005")).result, 14);
        QCOMPARE(m_results.constFirst().error()->userMessage(),
            QStringLiteral("Unlikely Error Invalid state on verify lock"));
    }

    // A key that never arrived whole derives no shared key.
    void aMissingPhoneKeyIsInsufficientEncryption()
    {
        makeManager();
        PairingPhoneCentral phone(*m_radio);
        QCOMPARE(phone.command(ControlPoint::writeFob).result, 0);
        QCOMPARE(phone.command(ControlPoint::readSalt).result, 0);
        QCOMPARE(phone.readData().value.size(), 16);
        QCOMPARE(phone.command(ControlPoint::verifyFobKey).result, 15);
        QCOMPARE(failure(), std::optional(Code::insufficientEncryption));
    }

    // A wrong answer to this computer's challenge: the status says so, and the phone gets nothing
    // decrypted afterwards.
    void aWrongChallengeAnswerGetsNoFurther()
    {
        makeManager();
        PairingPhoneCentral phone(*m_radio);
        QCOMPARE(phone.command(ControlPoint::writeFob).result, 0);
        QCOMPARE(phone.writeData(phone.keyPair().publicKey().mid(1)).result, 0);
        QCOMPARE(phone.command(ControlPoint::readSalt).result, 0);
        phone.readData();
        QCOMPARE(phone.command(ControlPoint::verifyFobKey).result, 0);
        QCOMPARE(phone.readStatus().value, QByteArray());
        QCOMPARE(phone.readData().value.size(), 16);
        QCOMPARE(phone.writeData(QByteArray(16, 'x')).result, 0);
        QCOMPARE(test::logLines(QMLogger::pairingPeripheral().category(), LogLevel::Error),
            QStringList { QStringLiteral("Failed to verify local key") });
        QCOMPARE(phone.readStatus(), (Answer { 0, QByteArray(1, '\x00') }));
        QCOMPARE(phone.command(ControlPoint::verifyLockKey).result, 15);
        QCOMPARE(failure(), std::optional(Code::insufficientEncryption));
    }

    // With an existing key, this computer decrypts one phone challenge a pairing, however the phone
    // starts over.
    void oneRemoteChallengeAPairing()
    {
        const EncryptionKey existing = existingKey();
        makeManager(existing);
        PairingPhoneCentral phone(*m_radio);
        QCOMPARE(challengeWith(phone, sealed(existing, 'a')), (Answer { 0, QByteArray(16, 'a') }));
        QCOMPARE(phone.readData(), (Answer { 0, QByteArray(16, 'a') }));
        QCOMPARE(challengeWith(phone, sealed(existing, 'b')).result, 14);
        QCOMPARE(failure(), std::optional(Code::unlikelyError));
    }

    void aPartialChallengeCannotBeDecrypted()
    {
        const EncryptionKey existing = existingKey();
        makeManager(existing);
        PairingPhoneCentral phone(*m_radio);
        // Not a whole block: the read that follows cannot decrypt it.
        QCOMPARE(challengeWith(phone, QByteArray(15, 'c')).result, 15);
        QCOMPARE(failure(), std::optional(Code::insufficientEncryption));
    }

    // A read before the phone's block is answered without a value and still completes; a second one
    // answers the same and completes nothing more.
    void aDateReadCompletesOnce()
    {
        const EncryptionKey existing = existingKey();
        makeManager(existing);
        PairingPhoneCentral phone(*m_radio);
        challengeWith(phone, sealed(existing, 'a'));
        QCOMPARE(phone.command(ControlPoint::dateUpdate).result, 0);
        QCOMPARE(phone.writeData(QByteArray(15, 'd')).result, 15);
        m_results.clear();
        m_manager->setCompletion([this](PairingPeripheralManager::Result result) { m_results.append(result); });
        QCOMPARE(phone.readData(), (Answer { 0, QByteArray() }));
        QTRY_COMPARE(m_results.size(), 1);
        QVERIFY(m_results.constFirst().paired());
        QCOMPARE(phone.readData(), (Answer { 0, QByteArray() }));
        QTRY_VERIFY(test::logLines(QMLogger::pairingPeripheral().category(), LogLevel::Error)
                        .contains(QStringLiteral("Completion should only be called once")));
        QCOMPARE(m_results.size(), 1);
    }

    // Others in range are turned away without disturbing the pairing, and so is a read of the control
    // point.
    void otherRequestsDoNotEndThePairing()
    {
        makeManager();
        PairingPhoneCentral phone(*m_radio);
        PairingPhoneCentral stranger(*m_radio);
        QCOMPARE(phone.command(ControlPoint::readFob).result, 0);
        QCOMPARE(stranger.command(ControlPoint::readFob).result, 14);
        QCOMPARE(stranger.readData().result, 14);
        QCOMPARE(phone.readControlPoint().result, 14);
        QVERIFY(m_results.isEmpty());
        QCOMPARE(phone.readData().value.size(), 16);
    }

    // Stopping a running pairing tells the caller once and leaves the placeholder on the air.
    void stoppingCancelsOnce()
    {
        makeManager();
        int stopsInside = 0;
        m_manager->setCompletion([&](PairingPeripheralManager::Result result) {
            m_results.append(result);
            ++stopsInside;
            m_manager->stop();
        });
        m_manager->stop();
        m_manager->stop();
        QCOMPARE(stopsInside, 1);
        QCOMPARE(failure(), std::optional(Code::userCancelled));
        QCOMPARE(test::logLines(QMLogger::pairingPeripheral().category(), LogLevel::Info)
                     .count(QStringLiteral("Stop Paring PeripheralManager")),
            1);
        QCOMPARE(m_radio->advertisements().constFirst().localName, QStringLiteral("Dummy"));
        QCOMPARE(m_radio->advertisements().constFirst().serviceUuids,
            QList<QUuid> { PairingPeripheralManager::DummyPrimaryService });
        QCOMPARE(m_radio->publishedServices().size(), 2);
        // Power coming back does not start a stopped pairing again.
        m_radio->simulateState(platform::BluetoothRadio::State::poweredOff);
        m_radio->simulateState(platform::BluetoothRadio::State::poweredOn);
        // The state reaches the manager queued; publishing and advertising would follow in turn.
        QVERIFY(test::drained(m_manager.get(), 3));
        QVERIFY(m_radio->advertisements().isEmpty());
    }

    // Through BlueZ: the advertisement carries the name and the one service UUID, and a phone pairs,
    // bonding first when it had not.
    void aPhonePairsThroughBluez_data()
    {
        QTest::addColumn<bool>("bonded");
        QTest::newRow("bonded phone") << true;
        QTest::newRow("new phone") << false;
    }
    void aPhonePairsThroughBluez()
    {
        QFETCH(bool, bonded);
        test::PrivateDBusDaemon daemon;
        if (const std::optional<QString> problem = daemon.start()) {
            QSKIP(qPrintable(*problem));
        }
        QDBusConnection peer = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("bluez"));
        QDBusConnection backend = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("backend"));
        {
            test::FakeBluez bluez(peer);
            bluez.addAdapter(true);
            test::FakeBluez::DeviceDescription phoneDevice;
            phoneDevice.address = QStringLiteral("5E:11:22:33:44:55");
            phoneDevice.paired = bonded;
            const QString phoneDevicePath = bluez.addDevice(phoneDevice);
            QVERIFY(bluez.start());
            platform::BluezBluetoothRadio radio(backend);
            m_manager = PairingPeripheralManager::make(radio, *SerialNumber::fromString(SerialText), m_lockId, {});
            m_manager->setCompletion([this](PairingPeripheralManager::Result result) { m_results.append(result); });
            QTRY_COMPARE(
                bluez.advertisement().value(QStringLiteral("LocalName")).toString(), QStringLiteral("QMG0EEFF"));
            QCOMPARE(bluez.advertisement().value(QStringLiteral("ServiceUUIDs")).toStringList(),
                QStringList { uuid(GattServices::quillmarGo()).toString(QUuid::WithoutBraces) });

            PairingPhoneCentral phone(bluez, phoneDevicePath);
            if (!bonded) {
                QTRY_VERIFY(bluez.calls().contains(QStringLiteral("Pair")));
            }
            const std::optional<EncryptionKey> key = phone.pairFirstTime();
            QVERIFY2(key, qPrintable(phone.failure()));
            QTRY_COMPARE(m_results.size(), 1);
            QVERIFY(m_results.constFirst().paired());
            QCOMPARE(m_results.constFirst().paired()->encryptionKey.rawValue(), key->rawValue());
            m_manager.reset();
        }
        QDBusConnection::disconnectFromBus(peer.name());
        QDBusConnection::disconnectFromBus(backend.name());
    }

    // Power coming back starts again without publishing the services twice.
    void aPowerCycleStartsAgainOnce()
    {
        makeManager();
        m_radio->simulateState(platform::BluetoothRadio::State::poweredOff);
        m_radio->simulateState(platform::BluetoothRadio::State::poweredOn);
        QTRY_COMPARE(m_radio->advertisements().size(), 1);
        QCOMPARE(m_radio->publishedServices().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestPairingPeripheralManager)
#include "TestPairingPeripheralManager.moc"
