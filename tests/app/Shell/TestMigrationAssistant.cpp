#include <unistd.h>

#include <QCoreApplication>
#include <QTest>

#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Composition/ShellServices.h"
#include "app/Shell/MigrationAssistant.h"
#include "app/Shell/Migrator.h"
#include "app/Shell/ShellKeys.h"
#include "base/LogStore.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "platform/Ipc/linux/DBusPeerIdentities.h"
#include "platform/Keychain/Keychain.h"
#include "platform/Settings/SettingsStore.h"
#include "platform/SystemKeychain/QMKeychainServiceWire.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeQuillmard.h"
#include "tests/support/KeyedArchiveWriter.h"
#include "tests/support/LogLines.h"
#include "tests/support/ScriptedVaultSessionManager.h"
#include "tests/support/PrivateDBusDaemon.h"
#include "tests/support/ShellDoubles.h"

using namespace quillmar;
using namespace quillmar::platform::QMKeychainServiceWire;

namespace {

const QString Ann = u"6b29fc40-ca47-1067-b31d-00dd010662da"_qs;
const QString Bob = u"0e8f6d6a-1111-4222-8333-444455556666"_qs;
const LockId OldLockId = *LockId::fromString(u"6f9619ff-8b86-d011-b42d-00cf4fc964ff");

QMKey record(const QString& userId, const QString& serial, std::optional<QString> email = std::nullopt)
{
    QMKey key;
    key.userId = userId;
    key.serialNumber = serial;
    key.derivedKey = QByteArray(16, 'd');
    key.name = u"Key "_qs + serial.right(2);
    key.email = std::move(email);
    key.automaticallyUnlockDevice = false;
    return key;
}

} // namespace

// The migration's writing steps on the application's stores (test context), the whole run against no
// daemon and against a daemon double, and the options carried over at every start.
class TestMigrationAssistant : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceContainer> m_container;
    test::ShellDoubles m_doubles;
    test::PrivateDBusDaemon m_bus;

    MigrationAssistant::Services services(std::function<std::unique_ptr<QuillmarDaemonClient>()> makeClient = {})
    {
        MigrationAssistant::Services services = migrationAssistantServices(*m_container);
        services.makeClient = std::move(makeClient);
        return services;
    }
    UserStore& store() { return *m_container->resolve(ServiceKeys::userStore); }
    platform::SettingsStore& settings() { return *m_container->resolve(ServiceKeys::userDefaults); }
    bool migratedFlag() { return m_container->resolve(ServiceKeys::standardDefaults)->value(ShellSettings::migrated); }

    std::unique_ptr<QuillmarDaemonClient> clientOnPrivateBus()
    {
        static int connections = 0;
        QDBusConnection bus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("c%1").arg(++connections));
        return std::make_unique<QuillmarDaemonClient>(bus, std::make_shared<platform::DBusPeerIdentities>(bus),
            platform::IpcTrust(::getuid(), { QCoreApplication::applicationFilePath() }), u"ann"_qs, 2000);
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_container = std::make_unique<ServiceContainer>(&registerCoreServices, ServiceContext::Test);
        m_doubles = test::ShellDoubles();
        m_doubles.installAll(*m_container);
        m_container->define(ServiceKeys::vaultSessionManager, ServiceScope::Unique,
            [](std::shared_ptr<User>) -> std::shared_ptr<VaultSessionManagerProtocol> {
                return std::make_shared<ScriptedVaultSessionManager>();
            });
    }

    void cleanup() { m_container.reset(); }

    void withoutADaemonNothingIsTakenOver_data()
    {
        QTest::addColumn<bool>("sessionBus");
        QTest::newRow("no session bus") << false;
        QTest::newRow("no daemon") << true;
    }
    void withoutADaemonNothingIsTakenOver()
    {
        QFETCH(bool, sessionBus);
        if (sessionBus && m_bus.address().isEmpty()) {
            if (const std::optional<QString> failed = m_bus.start()) {
                QSKIP(qPrintable(*failed));
            }
        }
        const std::optional<LockId> lockId = m_container->resolve(ServiceKeys::localLockId)->value();
        MigrationAssistant assistant(services([this, sessionBus] {
            return sessionBus ? clientOnPrivateBus() : std::unique_ptr<QuillmarDaemonClient>();
        }));
        QVERIFY(!assistant.migrated());
        QVERIFY(!test::await(assistant.migrate()));
        QVERIFY(assistant.migrated());
        QVERIFY(migratedFlag());
        QVERIFY(!store().hasAnyUser());
        QCOMPARE(m_container->resolve(ServiceKeys::localLockId)->value(), lockId);
        QCOMPARE(m_container->resolve(ServiceKeys::cachedKeyStore)->count(), 0);
        QVERIFY(!settings().value(SettingsKeys::deviceUnlock));
        QCOMPARE(test::logLines(u"Migration").first(), u"Start migration"_qs);
    }

    void recordsOfOneAccountBecomeOneUser()
    {
        MigrationAssistant assistant(services());
        QMKey first = record(Ann, u"00:11:22:33:44:01"_qs, u"ann@example.com"_qs);
        first.quillmarAccountName = u"Ann Lee"_qs;
        QMKey second = record(Ann.toUpper(), u"00:11:22:33:44:02"_qs, u"other@example.com"_qs);
        second.quillmarAccountName = u"Other"_qs;
        QMKey bobs = record(Bob, u"00:11:22:33:44:03"_qs, u"bob@example.com"_qs);
        QVERIFY(assistant.migrate({ OldLockId, std::nullopt, { first, second, bobs }, {} }));
        QCOMPARE(store().users().size(), 2);
        const std::shared_ptr<User> ann = store().getUser(*UserId::fromString(Ann));
        QVERIFY(ann);
        QCOMPARE(ann->email(), u"ann@example.com"_qs);
        QCOMPARE(ann->name(), u"Ann Lee"_qs);
        QCOMPARE(ann->keys().size(), 2);
        QCOMPARE(ann->keys()[0]->serialNumber().text(), u"00:11:22:33:44:01"_qs);
        QCOMPARE(ann->keys()[1]->serialNumber().text(), u"00:11:22:33:44:02"_qs);
        // Without an account name the e-mail names the account; every account's session starts.
        QCOMPARE(store().getUser(*UserId::fromString(Bob))->name(), u"bob@example.com"_qs);
        QCOMPARE(m_container->resolve(ServiceKeys::localLockId)->value(), OldLockId);
    }

    void keysAreMadeFromWhatTheRecordsHold()
    {
        MigrationAssistant assistant(services());
        QMKey fob = record(Ann, u"00:11:22:33:44:01"_qs, u"ann@example.com"_qs);
        fob.dateOffset = -3.5;
        fob.firmwareVersion = 731;
        fob.name.reset();
        QMKey phone = record(Ann, u"00:11:22:33:44:02"_qs);
        phone.isQuillmarGoiOS = true;
        phone.peripheralUUID = QUuid::fromString(u"{8f14e45f-ceea-467a-9575-d5d1e2a1c0aa}"_qs);
        // Dropped: a phone key that cannot be found again, and records without user id, serial or key.
        QMKey lostPhone = record(Ann, u"00:11:22:33:44:03"_qs);
        lostPhone.isQuillmarGoiOS = true;
        lostPhone.automaticallyUnlockDevice = true;
        QMKey noKey = record(Ann, u"00:11:22:33:44:04"_qs);
        noKey.derivedKey = QByteArray(15, 'd');
        noKey.lockOnWalkAway = true;
        QMKey badSerial = record(Ann, u"serial"_qs);
        QMKey badUser = record(u"ann"_qs, u"00:11:22:33:44:05"_qs);
        QVERIFY(
            assistant.migrate({ OldLockId, std::nullopt, { fob, phone, lostPhone, noKey, badSerial, badUser }, {} }));
        const std::shared_ptr<User> ann = store().getUser(*UserId::fromString(Ann));
        QCOMPARE(ann->keys().size(), 2);
        const auto madeFob = std::dynamic_pointer_cast<Fob>(ann->keys()[0]);
        QVERIFY(madeFob);
        QCOMPARE(madeFob->name(), u"00:11:22:33:44:01"_qs);
        QCOMPARE(madeFob->dateOffset(), -3.5);
        QCOMPARE(madeFob->firmwareVersion().rawValue(), quint16(731));
        QCOMPARE(madeFob->encryptionKey().aesKey().rawValue(), QByteArray(16, 'd'));
        QVERIFY(!madeFob->encryptionKey().salt());
        QVERIFY(!madeFob->encryptionKey().keyPair());
        const auto madePhone = std::dynamic_pointer_cast<QuillmarGo>(ann->keys()[1]);
        QVERIFY(madePhone);
        QCOMPARE(madePhone->peripheralId()->uuidString(), u"8f14e45f-ceea-467a-9575-d5d1e2a1c0aa"_qs);
        // The options of dropped records apply all the same.
        QVERIFY(settings().value(SettingsKeys::deviceUnlock));
        QVERIFY(settings().value(SettingsKeys::lockOnWalkAway));
    }

    void accountsWithoutEmailAndBadCachedDataAreDropped()
    {
        MigrationAssistant assistant(services());
        const QMUserData good { QByteArray(32, 'k'), u"00:11:22:33:44:01"_qs, Ann };
        const QMUserData badSerial { QByteArray(32, 'k'), u"nope"_qs, Ann };
        const QMUserData badUser { QByteArray(32, 'k'), u"00:11:22:33:44:02"_qs, u"ann"_qs };
        QVERIFY(!assistant.migrate({ OldLockId, u"s3cret-device-pw"_qs, { record(Ann, u"00:11:22:33:44:01"_qs) },
            { good, badSerial, badUser } }));
        QVERIFY(!store().hasAnyUser());
        const auto cached = m_container->resolve(ServiceKeys::cachedKeyStore);
        QCOMPARE(cached->count(), 1);
        QCOMPARE(m_container->resolve(ServiceKeys::localLockId)->value(), OldLockId);
        const QStringList lines = test::logLines(u"Migration");
        QVERIFY(lines.contains(u"Found device password"_qs));
        QVERIFY(lines.contains(u"Found 1 keys"_qs));
        QVERIFY(lines.contains(u"Found 3 cached key data"_qs));
        // The device password is neither logged nor stored.
        for (const LogEntry& entry : LogStore::shared().entries(QDateTime())) {
            QVERIFY(!entry.message.contains(u"s3cret-device-pw"_qs));
        }
        QVERIFY(!m_container->resolve(ServiceKeys::keychain)->data(u"devicePassword"_qs));
    }

    void aWholeRunTakesTheDaemonsDataOver()
    {
        if (m_bus.address().isEmpty()) {
            if (const std::optional<QString> failed = m_bus.start()) {
                QSKIP(qPrintable(*failed));
            }
        }
        test::FakeQuillmard daemon;
        QVERIFY(daemon.publish(m_bus.address()));
        daemon.secrets.insert(LockIdService.toString(), { Success, OldLockId.uuidString() });
        const QByteArray key = test::KeyedArchiveWriter({ u"QMKey"_qs, u"NSObject"_qs })
                                   .setString(u"UserId"_qs, Ann)
                                   .setString(u"SerialNumber"_qs, u"00:11:22:33:44:01"_qs)
                                   .setData(u"DerivedKey"_qs, QByteArray(16, 'd'))
                                   .setString(u"Email"_qs, u"ann@example.com"_qs)
                                   .toBinary();
        daemon.searches.insert(
            KeyRecordsService.toString(), { Success, { test::FakeQuillmard::item(u"ann"_qs, key) } });
        MigrationAssistant assistant(services([this] { return clientOnPrivateBus(); }));
        QVERIFY(test::await(assistant.migrate()));
        QVERIFY(assistant.migrated());
        QCOMPARE(store().users().size(), 1);
        QCOMPARE(store().activeUser()->email(), u"ann@example.com"_qs);
        // Records from before the option existed turn device unlock on.
        QVERIFY(settings().value(SettingsKeys::deviceUnlock));
        daemon.leave();
    }

    void migratorCarriesOnlyOptionsThatAreOn_data()
    {
        QTest::addColumn<QVariant>("stored"); // a key's "lockOnWalkAway" and "deviceUnlock"
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::newRow("unset, off") << QVariant() << false << false;
        QTest::newRow("unset, on") << QVariant() << true << true;
        QTest::newRow("false, on") << QVariant(false) << true << true;
        QTest::newRow("false, off") << QVariant(false) << false << false;
        QTest::newRow("true, off") << QVariant(true) << false << true;
    }
    void migratorCarriesOnlyOptionsThatAreOn()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, before);
        QFETCH(bool, after);
        settings().setValue(SettingsKeys::lockOnWalkAway, before);
        settings().setValue(SettingsKeys::deviceUnlock, before);
        MigrationAssistant assistant(services());
        QVERIFY(
            assistant.migrate({ OldLockId, std::nullopt, { record(Ann, u"00:11:22:33:44:01"_qs, u"a@b.c"_qs) }, {} }));
        settings().setValue(SettingsKeys::lockOnWalkAway, before);
        settings().setValue(SettingsKeys::deviceUnlock, before);
        const std::shared_ptr<User> ann = store().getUser(*UserId::fromString(Ann));
        QJsonObject json = ann->keys()[0]->toJson();
        if (stored.isValid()) {
            json.insert(u"lockOnWalkAway"_qs, stored.toBool());
            json.insert(u"deviceUnlock"_qs, stored.toBool());
        }
        ann->setKeys({ Fob::fromJson(json, ann->keys()[0]->environment()) });
        Migrator { m_container->resolve(ServiceKeys::userStore), m_container->resolve(ServiceKeys::appSettings) }
            .migrate();
        QCOMPARE(settings().value(SettingsKeys::lockOnWalkAway), after);
        QCOMPARE(settings().value(SettingsKeys::deviceUnlock), after);
    }
};

QTEST_GUILESS_MAIN(TestMigrationAssistant)
#include "TestMigrationAssistant.moc"
