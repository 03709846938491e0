#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include "base/LogStore.h"
#include "core/Account/AccountNotifications.h"
#include "core/Account/BiometricAuth.h"
#include "core/Account/User.h"
#include "core/Foundation/DecodingError.h"
#include "core/Foundation/NotificationCenter.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/KeyDevices/Lock.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "platform/Biometrics/memory/MemoryBiometrics.h"
#include "platform/Bluetooth/memory/MemoryBluetoothPeripheral.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedVaultSessionManager.h"

using namespace quillmar;

namespace {

const UserId Owner = *UserId::fromString(u"11111111-1111-4111-8111-111111111111");
const SerialNumber FobSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs);
const SerialNumber PhoneSerial = *SerialNumber::fromString(u"AA:BB:CC:DD:EE:01"_qs);
const SerialNumber LocalSerial = *SerialNumber::fromString(u"AA:BB:CC:DD:EE:02"_qs);
const EncryptionKey FobKey(AESKey(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")));
const EncryptionKey PhoneKey(AESKey(QByteArray::fromHex("101112131415161718191a1b1c1d1e1f")));
const EncryptionKey LocalKey(AESKey(QByteArray::fromHex("202122232425262728292a2b2c2d2e2f")));

std::shared_ptr<Fob> blueFob()
{
    return std::make_shared<Fob>(u"Blue"_qs, Owner, FobSerial, FobKey, 0.0, FirmwareVersion(731));
}

std::shared_ptr<QuillmarGo> phone()
{
    return std::make_shared<QuillmarGo>(u"Phone"_qs, Owner, DevicePlatformType::iPhone, PhoneSerial, PhoneKey,
        *PeripheralId::fromString(u"ABCDEF01-2345-4678-9ABC-DEF012345678"));
}

// An account with a fob, a phone key, a lock, its own serial and key, and the fob's credential as the
// one that worked.
std::shared_ptr<User> fixtureUser()
{
    auto user = User::make(u"ann@example.com"_qs, u"Ann Lee"_qs, Owner, { phone(), blueFob() });
    user->setSerialNumber(LocalSerial);
    user->setEncryptionKey(LocalKey);
    user->addLock(std::make_shared<Lock>(*CentralId::fromString(u"22222222-2222-4222-8222-222222222222"),
        *LockId::fromString(u"33333333-3333-4333-8333-333333333333"), u"Desk"_qs, PhoneSerial));
    user->setValidVaultSessionCredential(VaultSessionCredential { u"Key: Blue"_qs, FobSerial, FobKey, false });
    user->setTwoFactorPINStatus(User::TwoFactorPINStatus::set);
    return user;
}

QStringList credentialNames(const User& user)
{
    QStringList names;
    for (const auto& credential : user.vaultSessionCredential()) {
        names << credential.name;
    }
    return names;
}

} // namespace

class TestUser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void storedAccountRoundTrips()
    {
        const QJsonObject stored = fixtureUser()->toJson();
        const auto read = User::fromJson(stored);
        QCOMPARE(read->toJson(), stored);
        QCOMPARE(read->keys().size(), 2);
        QCOMPARE(read->keys()[0]->type(), Key::KeyType::quillmarGo);
        QCOMPARE(read->keys()[1]->type(), Key::KeyType::fob);
        QCOMPARE(read->locks().size(), 1);
        QCOMPARE(read->validVaultSessionCredential()->name, u"Key: Blue"_qs);
        QCOMPARE(read->twoFactorPINStatus(), User::TwoFactorPINStatus::set);
        QCOMPARE(read->authenticationState(), User::AuthenticationState::requirePassword);
        QVERIFY(test::logLines(u"Generic").isEmpty());

        const QJsonObject bare = User::make(u"b@example.com"_qs, u"B"_qs, Owner, {})->toJson();
        QCOMPARE(bare.value(u"validVaultSessionCredential"), QJsonValue(QJsonValue::Null));
        QVERIFY(!bare.contains(u"serialNumber") && !bare.contains(u"encryptionKey"));
    }

    void tolerantEntries_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("PIN status maybe") << u"twoFactorPINStatus"_qs << QJsonValue(u"maybe"_qs);
        QTest::newRow("credential is a number") << u"validVaultSessionCredential"_qs << QJsonValue(5);
        QTest::newRow("sidebar is a number") << u"sidebarConfig"_qs << QJsonValue(1);
    }
    void tolerantEntries()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject stored = fixtureUser()->toJson();
        stored.insert(key, value);
        const auto read = User::fromJson(stored);
        QCOMPARE(read->twoFactorPINStatus(),
            key == u"twoFactorPINStatus" ? User::TwoFactorPINStatus::unknown : User::TwoFactorPINStatus::set);
        QCOMPARE(read->validVaultSessionCredential().has_value(), key != u"validVaultSessionCredential");
        QCOMPARE(read->sidebarConfig().items.size(), 4);
    }

    void requiredEntries_data()
    {
        QTest::addColumn<QString>("key");
        for (const char* key : { "homeViewConfig", "appCanSendEmails", "passwordConfirmedAt", "keys", "locks", "id" }) {
            QTest::newRow(key) << QString::fromLatin1(key);
        }
    }
    void requiredEntries()
    {
        QFETCH(QString, key);
        QJsonObject stored = fixtureUser()->toJson();
        stored.remove(key);
        QVERIFY_THROWS_EXCEPTION(DecodingError, User::fromJson(stored));
        stored.insert(key, QJsonValue::Null);
        QVERIFY_THROWS_EXCEPTION(DecodingError, User::fromJson(stored));
    }

    void unreadableKeyRecordsAreLoggedSkippedAndKept_data()
    {
        QTest::addColumn<QJsonValue>("kind"); // undefined: no "type" at all
        QTest::addColumn<QString>("line");
        const QString forKey = u"Failed to decode class family <private> for key <private>: <private>"_qs;
        QTest::newRow("watch") << QJsonValue(u"watch"_qs) << forKey;
        QTest::newRow("capital Fob") << QJsonValue(u"Fob"_qs) << forKey;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << forKey;
        QTest::newRow("numeric") << QJsonValue(3) << u"Failed to decode class family <private>: <private>"_qs;
    }
    void unreadableKeyRecordsAreLoggedSkippedAndKept()
    {
        QFETCH(QJsonValue, kind);
        QFETCH(QString, line);
        QJsonObject stored = fixtureUser()->toJson();
        QJsonArray keys = stored.value(u"keys").toArray();
        QJsonObject odd = keys.at(1).toObject();
        if (kind.isUndefined()) {
            odd.remove(u"type");
        } else {
            odd.insert(u"type", kind);
        }
        keys.replace(0, odd);
        stored.insert(u"keys", keys);

        const auto read = User::fromJson(stored);
        QCOMPARE(read->keys().size(), 1);
        QCOMPARE(read->keys().first()->type(), Key::KeyType::fob);
        QCOMPARE(test::logLines(u"Generic", LogLevel::Error), QStringList { line });
        // Written back where it was, for a version that can read it.
        QCOMPARE(read->toJson().value(u"keys").toArray(), keys);
    }

    void aKeyThatIsNoObjectFailsTheAccount()
    {
        QJsonObject stored = fixtureUser()->toJson();
        QJsonArray keys = stored.value(u"keys").toArray();
        keys.append(u"fob"_qs);
        stored.insert(u"keys", keys);
        QVERIFY_THROWS_EXCEPTION(DecodingError, User::fromJson(stored));
    }

    void theStoredSidebarIsKept()
    {
        QJsonObject stored = fixtureUser()->toJson();
        const TileConfig<SidebarTileKind> custom({ Tile(SidebarTileKind::keys, false),
            Tile(SidebarTileKind::shared, true), Tile(SidebarTileKind::home, true) });
        stored.insert(u"sidebarConfig", custom.toJson());
        QCOMPARE(User::fromJson(stored)->sidebarConfig().toJson(), custom.toJson());

        const TileConfig<SidebarTileKind> withoutShared({ Tile(SidebarTileKind::keys, true) });
        stored.insert(u"sidebarConfig", withoutShared.toJson());
        const auto items = User::fromJson(stored)->sidebarConfig().items;
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].kind, SidebarTileKind::keys);
        QCOMPARE(items[1].kind, SidebarTileKind::shared);
    }

    void credentials()
    {
        const auto user = fixtureUser();
        QCOMPARE(credentialNames(*user), QStringList({ "Key: Phone", "Key: Blue", "Local key and lock" }));
        QVERIFY(user->vaultSessionCredential().last().localLockAndKey);
        user->keys().first()->setIsFrozen(true);
        user->setEncryptionKey(std::nullopt);
        QCOMPARE(credentialNames(*user), QStringList { "Key: Blue" });
    }

    void deleteKey_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("valid"); // whose credential last worked: fob, phone or local
        QTest::addColumn<int>("keysLeft");
        QTest::addColumn<bool>("validKept");
        QTest::newRow("fob in lower case, its credential goes") << u"0a:1b:2c:3d:4e:5f"_qs << u"fob"_qs << 1 << false;
        QTest::newRow("fob, the phone's credential stays") << u"0A:1B:2C:3D:4E:5F"_qs << u"phone"_qs << 1 << true;
        QTest::newRow("fob, the local credential goes too") << u"0A:1B:2C:3D:4E:5F"_qs << u"local"_qs << 1 << false;
        QTest::newRow("unknown key changes nothing") << u"00:00:00:00:00:01"_qs << u"fob"_qs << 2 << true;
    }
    void deleteKey()
    {
        QFETCH(QString, deleted);
        QFETCH(QString, valid);
        QFETCH(int, keysLeft);
        QFETCH(bool, validKept);
        const auto user = fixtureUser();
        if (valid == u"phone") {
            user->setValidVaultSessionCredential(
                VaultSessionCredential { u"Key: Phone"_qs, PhoneSerial, PhoneKey, false });
        } else if (valid == u"local") {
            user->setValidVaultSessionCredential(
                VaultSessionCredential { u"Local key and lock"_qs, LocalSerial, LocalKey, true });
        }
        const Fob gone(u"x"_qs, Owner, *SerialNumber::fromString(deleted), FobKey, 0.0, FirmwareVersion(731));
        user->deleteKey(gone);
        QCOMPARE(user->keys().size(), keysLeft);
        QCOMPARE(user->validVaultSessionCredential().has_value(), validKept);
    }

    void anyFobAndIdentity()
    {
        const auto user = fixtureUser();
        QCOMPARE(user->anyFob()->name(), u"Blue"_qs);
        QVERIFY(!User::make(u"a"_qs, u"A"_qs, Owner, { phone() })->anyFob());

        const auto sameAccount = User::make(u"other@example.com"_qs, u"Other"_qs, Owner, {});
        QVERIFY(*user == *sameAccount);
        QCOMPARE(qHash(*user), qHash(*sameAccount));
        sameAccount->setPasswordConfirmedAt(QDateTime::fromSecsSinceEpoch(1000, Qt::UTC));
        user->updateUser(*sameAccount);
        QCOMPARE(user->passwordConfirmedAt(), QDateTime::fromSecsSinceEpoch(1000, Qt::UTC));
        QCOMPARE(user->name(), u"Ann Lee"_qs);
        QCOMPARE(user->keys().size(), 2);
    }

    // A key paired in this run joins its user without this computer's lock id; it takes the user's, or
    // a phone key could not be verified before the next start.
    void aKeyMadeOutsideTheStoreTakesThisComputersLockId()
    {
        auto lockIds = std::make_shared<LocalLockId>(std::make_shared<platform::MemoryKeychain>());
        const LockId lock = *LockId::fromString(u"33333333-3333-4333-8333-333333333333"_qs);
        QVERIFY(lockIds->set(lock));
        User::Environment environment;
        environment.keys.localLockId = lockIds;
        environment.keys.keyRangeOffset = [] { return -12.0; };
        const auto user = User::make(u"ann@example.com"_qs, u"Ann Lee"_qs, Owner, {}, environment);

        const auto paired = phone();
        QVERIFY(!paired->keyLockId());
        user->addKey(paired);
        QCOMPARE(paired->keyLockId(), KeyLockId::make(lock, PhoneSerial));
        QCOMPARE(paired->environment().keyRangeOffset(), -12.0);

        // A user made with its keys (a migration's) passes the store's environment on when it joins.
        const auto migrated = blueFob();
        const auto joining = User::make(u"bo@example.com"_qs, u"Bo"_qs, Owner, { migrated });
        QVERIFY(!migrated->keyLockId());
        joining->setEnvironment(environment);
        QCOMPARE(migrated->keyLockId(), KeyLockId::make(lock, FobSerial));
    }

    void theSessionManagerIsMadeOnce()
    {
        int made = 0;
        const auto manager = std::make_shared<ScriptedVaultSessionManager>();
        UserEnvironment environment;
        environment.makeSessionManager = [&made, manager](User&) {
            ++made;
            return manager;
        };
        const auto user = User::make(u"a"_qs, u"A"_qs, Owner, {}, environment);
        user->startSession();
        QCOMPARE(user->sessionManager(), std::static_pointer_cast<VaultSessionManagerProtocol>(manager));
        QCOMPARE(made, 1);
        QTRY_COMPARE(manager->getAllVaultObjectsCalls, 1);
    }

    void stateChangesAreAnnounced()
    {
        NotificationCenter center;
        test::ManualClock clock;
        UserEnvironment environment;
        environment.authentication.clock = &clock;
        environment.notifications = &center;
        const auto user = User::make(u"a"_qs, u"A"_qs, Owner, {}, environment);
        QStringList heard;
        auto unlocked = center.observe(AccountNotifications::userIsAuthenticated.toString(), this,
            [&heard, &user](const Notification& n) { heard << (n.object == user.get() ? n.name : u"other"_qs); });
        auto locked = center.observe(
            AccountNotifications::userIsLocked.toString(), this, [&heard](const Notification& n) { heard << n.name; });
        user->passwordConfirmed();
        user->passwordConfirmed();
        user->invalidateAuthenticationState();
        QTRY_COMPARE(heard, QStringList({ "userIsAuthenticated", "userIsLocked" }));
    }

    void aLockByHandHoldsAPhoneNotFoundGone_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("held");
        QTest::newRow("its link gone with the radio") << u"radio lost"_qs << true;
        QTest::newRow("its link ended, not found gone yet") << u"link ended"_qs << true;
        QTest::newRow("its link ended and it was found gone") << u"found gone"_qs << false;
        QTest::newRow("never connected") << u"never"_qs << false;
    }
    // Locked by hand while the phone is out of sight: one that may still be beside the computer is held
    // as a present one is, and connected again opens nothing; one that left opens the vault on its return.
    void aLockByHandHoldsAPhoneNotFoundGone()
    {
        QFETCH(QString, before);
        QFETCH(bool, held);
        const auto reader = std::make_shared<platform::MemoryBiometrics>();
        const auto key = phone();
        key->setPeripheral(std::make_shared<platform::MemoryBluetoothPeripheral>());
        const auto user = User::make(u"ann@example.com"_qs, u"Ann"_qs, Owner, { key });
        if (before != u"never") {
            key->setState(QuillmarGo::State::connected);
            key->updateRSSI(-50);
        }
        if (before == u"radio lost") {
            key->radioLost();
        } else if (before != u"never") {
            key->setState(QuillmarGo::State::disconnected);
        }
        if (before == u"found gone") {
            key->confirmDeparture();
        }
        QVERIFY(!key->authenticated());

        user->lockByHand();
        key->setState(QuillmarGo::State::connected);
        key->updateRSSI(-50);
        QVERIFY(key->authenticated());
        QCOMPARE(user->heldByHandLock(*key), held);
        QCOMPARE(test::await(
                     user->authenticate(std::make_shared<BiometricAuth>([reader] { return reader->makeContext(); }))),
            !held);
    }

    // Locked by hand with the phone beside the computer: the phone, heard again, opens nothing until
    // its link has ended and come back; the password ends the hold at once.
    void aLockByHandHoldsThePresentPhoneUntilItsLinkEnds()
    {
        const auto reader = std::make_shared<platform::MemoryBiometrics>();
        const auto attempt = [reader](User& user) {
            return test::await(
                user.authenticate(std::make_shared<BiometricAuth>([reader] { return reader->makeContext(); })));
        };
        const auto key = phone();
        key->setPeripheral(std::make_shared<platform::MemoryBluetoothPeripheral>());
        key->setState(QuillmarGo::State::connected);
        key->updateRSSI(-50);
        QVERIFY(key->authenticated());
        const auto user = User::make(u"ann@example.com"_qs, u"Ann"_qs, Owner, { key });
        QVERIFY(attempt(*user));

        user->lockByHand();
        QVERIFY(user->manuallyLocked());
        QVERIFY(!key->inRange());
        key->updateRSSI(-50);
        QVERIFY(key->authenticated());
        QVERIFY(user->heldByHandLock(*key));
        QVERIFY(!attempt(*user));
        QVERIFY(!user->authenticated());

        // Its link ending is no departure until its central has found it gone.
        key->setState(QuillmarGo::State::disconnected);
        QVERIFY(user->heldByHandLock(*key));
        key->confirmDeparture();
        QVERIFY(!user->heldByHandLock(*key));
        key->setState(QuillmarGo::State::connected);
        QVERIFY(attempt(*user));
        QCOMPARE(user->authenticationState(), User::AuthenticationState::authenticatedByKey);

        user->lockByHand();
        key->updateRSSI(-50);
        QVERIFY(user->heldByHandLock(*key));
        user->passwordConfirmed();
        QVERIFY(!user->heldByHandLock(*key));
        // Locked later another way (the screen lock), the phone opens the vault as before.
        user->invalidateAuthenticationState();
        QVERIFY(attempt(*user));
    }
};

QTEST_GUILESS_MAIN(TestUser)
#include "TestUser.moc"
