#include <atomic>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "base/LogStore.h"
#include "core/Account/BiometricAuth.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/SettingsKeys.h"
#include "platform/Biometrics/memory/MemoryBiometrics.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/KeyDeviceKeys.h"
#include "core/KeyDevices/Lock.h"
#include "platform/Bluetooth/memory/MemoryBluetoothCentral.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/LogLines.h"
#include "tests/support/ScriptedVaultSessionManager.h"

using namespace quillmar;
using platform::MemoryKeychain;

namespace {

const QString UsersItem = QStringLiteral("Users");
const QString ActiveItem = QStringLiteral("ActiveUserId");

UserId idNumber(int n)
{
    return *UserId::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

std::shared_ptr<User> user(int n, const QString& email = {})
{
    return User::make(email.isEmpty() ? QStringLiteral("u%1@example.com").arg(n) : email, QStringLiteral("U%1").arg(n),
        idNumber(n), {});
}

// A keychain whose writes of "Users" wait, while it holds them, until the test lets each go, and that
// notes the thread of each such write.
class HeldUsersKeychain : public MemoryKeychain {
public:
    std::atomic<bool> holding { false };
    QSemaphore started;
    QSemaphore mayStore;
    std::atomic<QThread*> lastThread { nullptr };

    void set(const QByteArray& data, const QString& key) override
    {
        if (key == UsersItem) {
            lastThread = QThread::currentThread();
        }
        if (key == UsersItem && holding) {
            started.release();
            mayStore.acquire();
        }
        MemoryKeychain::set(data, key);
    }
};

// A fob whose presence a test can set.
class PlacedFob : public Fob {
public:
    using Fob::Fob;
    using Key::setInRange;
};

} // namespace

// The store over the memory keychain: start-up, the active user, adding, logging out, locking,
// merging another process's changes, and what it does while "Users" cannot be read.
class TestUserStore : public QObject {
    Q_OBJECT

    std::shared_ptr<MemoryKeychain> m_keychain;

    std::unique_ptr<UserStore> makeStore(UserEnvironment environment = {})
    {
        return std::make_unique<UserStore>(m_keychain, std::move(environment));
    }

    void storeUsers(const QList<std::shared_ptr<User>>& users)
    {
        QJsonArray array;
        for (const auto& stored : users) {
            array.append(stored->toJson());
        }
        m_keychain->putRaw(UsersItem, QJsonDocument(array).toJson(QJsonDocument::Compact));
    }

    QJsonArray storedUsers() const { return QJsonDocument::fromJson(m_keychain->items().value(UsersItem)).array(); }

    std::optional<QString> storedActiveId() const
    {
        if (!m_keychain->items().contains(ActiveItem)) {
            return std::nullopt;
        }
        return QJsonDocument::fromJson("[" + m_keychain->items().value(ActiveItem) + "]").array().first().toString();
    }

private Q_SLOTS:
    void init()
    {
        m_keychain = std::make_shared<MemoryKeychain>();
        LogStore::shared().clear();
    }

    void startUpAndTheActiveUser_data()
    {
        QTest::addColumn<int>("storedUsers");
        QTest::addColumn<int>("storedActive"); // 0: none
        QTest::addColumn<int>("active"); // 0: nobody
        QTest::addColumn<bool>("activeIdStored");
        QTest::newRow("no items at all") << 0 << 0 << 0 << false;
        QTest::newRow("two users, no active id: the first") << 2 << 0 << 1 << true;
        QTest::newRow("active id names the second") << 2 << 2 << 2 << true;
        QTest::newRow("active id names nobody: the first") << 2 << 9 << 1 << true;
    }
    void startUpAndTheActiveUser()
    {
        QFETCH(int, storedUsers);
        QFETCH(int, storedActive);
        QFETCH(int, active);
        QFETCH(bool, activeIdStored);
        if (storedUsers > 0) {
            QList<std::shared_ptr<User>> users;
            for (int n = 1; n <= storedUsers; ++n) {
                users << user(n);
            }
            storeUsers(users);
        }
        if (storedActive > 0) {
            m_keychain->putRaw(ActiveItem, '"' + idNumber(storedActive).uuidString().toUtf8() + '"');
        }
        const auto store = makeStore();
        QCOMPARE(store->users().size(), storedUsers);
        if (storedUsers == 0) {
            QCOMPARE(m_keychain->items().value(UsersItem), QByteArray("[]"));
        }
        const auto activeUser = store->activeUser();
        QCOMPARE(activeUser ? std::optional<UserId>(activeUser->id()) : std::nullopt,
            active ? std::optional<UserId>(idNumber(active)) : std::nullopt);
        QCOMPARE(storedActiveId().has_value(), activeIdStored);
        if (activeIdStored) {
            QCOMPARE(*storedActiveId(), idNumber(active).uuidString());
            QVERIFY(store->isActiveUser(*activeUser));
        }
    }

    void addingUsers()
    {
        const auto store = makeStore();
        const auto first = user(1);
        store->addUser(first);
        store->addUser(user(2, first->email()));
        QCOMPARE(store->activeUser()->id(), idNumber(2));
        QCOMPARE(store->getUserForEmail(first->email()), first);
        QCOMPARE(store->getUserForEmail(first->email().toUpper()), nullptr);

        const auto again = user(1);
        again->setName(QStringLiteral("Changed"));
        m_keychain->putRaw(UsersItem, "[]");
        store->addUser(again);
        QCOMPARE(store->users().size(), 2);
        QCOMPARE(store->users().first(), first);
        QCOMPARE(store->activeUser()->id(), idNumber(2));
        QCOMPARE(storedUsers().size(), 2); // saved all the same
    }

    void loggingOut_data()
    {
        QTest::addColumn<int>("users");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("leaving");
        QTest::addColumn<int>("activeAfter"); // 0: item deleted
        QTest::newRow("active user, others remain: the first remaining") << 3 << 2 << 2 << 1;
        QTest::newRow("the last user: the item goes") << 1 << 1 << 1 << 0;
        QTest::newRow("someone else: the active id stays") << 2 << 2 << 1 << 2;
    }
    void loggingOut()
    {
        QFETCH(int, users);
        QFETCH(int, active);
        QFETCH(int, leaving);
        QFETCH(int, activeAfter);
        UserEnvironment environment;
        environment.makeSessionManager = [](User&) { return std::make_shared<ScriptedVaultSessionManager>(); };
        const auto store = makeStore(environment);
        for (int n = 1; n <= users; ++n) {
            store->addUser(user(n));
        }
        store->setActiveUser(idNumber(active));
        const auto leavingUser = store->getUser(idNumber(leaving));
        leavingUser->passwordConfirmed();
        const auto managerBefore = leavingUser->sessionManager();
        QVERIFY(managerBefore);
        QSignalSpy announced(store.get(), &UserStore::userLoggedOut);

        store->logout(*leavingUser);
        QCOMPARE(store->users().size(), users - 1);
        QCOMPARE(storedUsers().size(), users - 1);
        QCOMPARE(storedActiveId().value_or(QString()), activeAfter ? idNumber(activeAfter).uuidString() : QString());
        QCOMPARE(announced.count(), 1);
        QVERIFY(!leavingUser->authenticated());
        QVERIFY(leavingUser->sessionManager() != managerBefore);
    }

    void logoutAllLeavesTheActiveIdToTheNextRead()
    {
        const auto store = makeStore();
        store->addUser(user(1));
        store->addUser(user(2));
        QSignalSpy announced(store.get(), &UserStore::userLoggedOut);
        store->logoutAll();
        QCOMPARE(announced.count(), 2);
        QCOMPARE(storedUsers(), QJsonArray());
        QVERIFY(storedActiveId());
        QCOMPARE(store->activeUser(), nullptr);
        QVERIFY(!storedActiveId());
    }

    void lockingTheAppTakesKeysOutOfRange()
    {
        NotificationCenter center;
        KeyEnvironment keys;
        keys.notificationCenter = &center;
        const auto near = std::make_shared<PlacedFob>(QStringLiteral("Near"), idNumber(1),
            *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs), EncryptionKey(AESKey(QByteArray(16, '\1'))), 0.0,
            FirmwareVersion(731), std::nullopt, nullptr, keys);
        const auto away = std::make_shared<PlacedFob>(QStringLiteral("Away"), idNumber(1),
            *SerialNumber::fromString(u"0A:1B:2C:3D:4E:60"_qs), EncryptionKey(AESKey(QByteArray(16, '\2'))), 0.0,
            FirmwareVersion(731), std::nullopt, nullptr, keys);
        near->setInRange(true);
        const auto store = makeStore();
        store->addUser(User::make(u"a@example.com"_qs, u"A"_qs, idNumber(1), { near, away }));
        store->users().first()->passwordConfirmed();

        QList<QObject*> posted;
        auto token = center.observe(KeyDeviceKeys::keyRangeUpdated, this,
            [&posted](const Notification& notification) { posted << notification.object.data(); });
        QCoreApplication::processEvents();
        posted.clear();
        store->lockApp();
        QTRY_COMPARE(posted, QList<QObject*> { near.get() });
        QVERIFY(store->users().first()->manuallyLocked());
        QVERIFY(!store->users().first()->authenticated());
        QCOMPARE(storedUsers().first().toObject().contains(u"manuallyLocked"), false);
    }

    void syncingTakesAnotherProcesssChanges()
    {
        const auto store = makeStore();
        store->addUser(user(1));
        store->addUser(user(2));
        const auto kept = store->getUser(idNumber(1));

        const auto other = makeStore();
        other->logout(*other->getUser(idNumber(2)));
        other->addUser(user(3));
        other->getUser(idNumber(1))->setPasswordConfirmedAt(QDateTime::fromSecsSinceEpoch(5000, Qt::UTC));
        other->getUser(idNumber(1))->setName(QStringLiteral("Renamed elsewhere"));
        other->saveUsers();

        store->syncUsers();
        QCOMPARE(store->users().size(), 2);
        QCOMPARE(store->users()[0], kept);
        QCOMPARE(kept->passwordConfirmedAt(), QDateTime::fromSecsSinceEpoch(5000, Qt::UTC));
        QCOMPARE(kept->name(), QStringLiteral("U1"));
        QCOMPARE(store->users()[1]->id(), idNumber(3));
    }

    void undecodableStoredUsersAreKeptInPlace()
    {
        QJsonObject broken = user(1)->toJson();
        broken.remove(u"homeViewConfig");
        m_keychain->putRaw(UsersItem, QJsonDocument(QJsonArray { broken, user(2)->toJson() }).toJson());
        const auto store = makeStore();
        QCOMPARE(store->users().size(), 1);
        store->addUser(user(3));
        const QJsonArray written = storedUsers();
        QCOMPARE(written.size(), 3);
        QCOMPARE(written.first().toObject(), broken);

        // The account signs in again: its entry is replaced in its place, never joined by a second.
        const auto again = user(1);
        store->addUser(again);
        const QJsonArray replaced = storedUsers();
        QCOMPARE(replaced.size(), 3);
        QCOMPARE(replaced.first().toObject(), again->toJson());
        QCOMPARE(replaced.at(1).toObject().value(u"id"), QJsonValue(idNumber(2).uuidString()));
        QCOMPARE(makeStore()->users().size(), 3);
    }

    // Keys a later version added to an account outlive this version's saves; keys it knows and
    // cleared stay cleared, and an account logged out takes its keys with it.
    void savingKeepsTheKeysOfAnAccountThisVersionDoesNotKnow()
    {
        const auto withSerial = user(1);
        withSerial->setSerialNumber(*SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs));
        QJsonObject later = withSerial->toJson();
        later.insert(u"passkeyVault", QJsonObject { { "v", 2 } });
        later.insert(u"id", idNumber(1).uuidString().toUpper());
        m_keychain->putRaw(UsersItem, QJsonDocument(QJsonArray { user(2)->toJson(), later }).toJson());
        const auto store = makeStore();
        QCOMPARE(store->users().size(), 2);

        store->getUser(idNumber(1))->setSerialNumber(std::nullopt);
        store->saveUsers();
        store->logout(*store->getUser(idNumber(2)));
        const auto third = user(3);
        store->addUser(third);

        const QJsonArray written = storedUsers();
        QCOMPARE(written.size(), 2);
        const QJsonObject kept = written.first().toObject();
        QCOMPARE(kept.value(u"passkeyVault"), QJsonValue(QJsonObject { { "v", 2 } }));
        QVERIFY(!kept.contains(u"serialNumber"));
        QCOMPARE(kept.value(u"id"), QJsonValue(idNumber(1).uuidString()));
        QCOMPARE(written.at(1).toObject(), third->toJson());
    }

    void savingSoonLeavesTheCallerFreeAndLandsInOrder()
    {
        auto keychain = std::make_shared<HeldUsersKeychain>();
        m_keychain = keychain;
        const auto store = makeStore();
        store->addUser(user(1));
        const auto first = store->getUser(idNumber(1));

        // The keychain holds the write: the caller goes on all the same, and the write is on its way
        // on another thread.
        keychain->holding = true;
        first->setName(u"Soon"_qs);
        store->saveUsersSoon();
        QVERIFY(keychain->started.tryAcquire(1, 10000));
        QCOMPARE(storedUsers().first().toObject().value(u"name").toString(), u"U1"_qs);
        QVERIFY(keychain->lastThread != QThread::currentThread());
        // Saved again meanwhile: the later accounts are stored after it.
        first->setName(u"Later"_qs);
        store->saveUsersSoon();
        keychain->holding = false;
        keychain->mayStore.release();

        // A save made at once lands after those on their way, never under them.
        store->addUser(user(2));
        QCOMPARE(storedUsers().size(), 2);
        QCOMPARE(storedUsers().first().toObject().value(u"name").toString(), u"Later"_qs);

        // Signing everyone out leaves nobody stored, whatever was still on its way.
        store->getUser(idNumber(2))->setName(u"Gone"_qs);
        store->saveUsersSoon();
        store->logoutAll();
        QCOMPARE(m_keychain->items().value(UsersItem), QByteArray("[]"));
    }

    void logoutAllLeavesNoEntryBehind_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QJsonObject broken = user(1)->toJson();
        broken.remove(u"homeViewConfig");
        QTest::newRow("an entry this version cannot read")
            << QJsonDocument(QJsonArray { broken, user(2)->toJson() }).toJson();
        QTest::newRow("a value that is no list") << QByteArray("{\"not\":\"a list\"}");
    }
    void logoutAllLeavesNoEntryBehind()
    {
        QFETCH(QByteArray, stored);
        m_keychain->putRaw(UsersItem, stored);
        const auto store = makeStore();

        store->logoutAll();
        QVERIFY(store->users().isEmpty());
        QCOMPARE(m_keychain->items().value(UsersItem), QByteArray("[]"));
        QVERIFY(store->isPersisting());
        const auto third = user(3);
        store->addUser(third);
        QCOMPARE(storedUsers(), QJsonArray { third->toJson() });
    }

    void unreadableUsersKeepTheStoreInMemory_data()
    {
        QTest::addColumn<bool>("keychainFails");
        QTest::newRow("keychain error") << true;
        QTest::newRow("not a list") << false;
    }
    void unreadableUsersKeepTheStoreInMemory()
    {
        QFETCH(bool, keychainFails);
        // Readable accounts behind a failing keychain, or a value that is no list.
        if (keychainFails) {
            storeUsers({ user(2) });
            m_keychain->failNext(MemoryKeychain::Call::Data);
        } else {
            m_keychain->putRaw(UsersItem, "{\"not\":\"a list\"}");
        }
        const QByteArray stored = m_keychain->items().value(UsersItem);
        const auto store = makeStore();
        QVERIFY(!store->isPersisting());
        QCOMPARE(test::logLines(u"Generic", LogLevel::Error).filter(u"kept in memory only"_qs).size(), 1);

        store->addUser(user(1));
        QCOMPARE(store->activeUser()->id(), idNumber(1));
        QCOMPARE(m_keychain->items().value(UsersItem), stored);
        if (!keychainFails) {
            store->syncUsers(); // still unreadable: nothing changes, nothing is written, nothing logged
            QCOMPARE(store->users().size(), 1);
            QCOMPARE(m_keychain->items().value(UsersItem), stored);
            storeUsers({ user(2) });
        }

        store->syncUsers();
        QVERIFY(store->isPersisting());
        QCOMPARE(store->users().size(), 2);
        QCOMPARE(storedUsers().size(), 2);
        QCOMPARE(test::logLines(u"Generic", LogLevel::Error).filter(u"kept in memory only"_qs).size(), 1);
    }

    void onePassedBiometricCheckUnlocksEveryAccount()
    {
        const auto settings = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("group"));
        settings->setValue(SettingsKeys::useBiometric, true);
        UserEnvironment environment;
        environment.authentication.settings = settings;
        const auto store = makeStore(environment);
        store->addUser(user(1));
        store->addUser(user(2));
        const auto reader = std::make_shared<platform::MemoryBiometrics>();
        reader->setAvailable();
        const auto biometric = std::make_shared<BiometricAuth>([reader] { return reader->makeContext(); });
        QVERIFY(test::await(store->users()[1]->authenticate(biometric)));
        for (const auto& account : store->users()) {
            QCOMPARE(account->authenticationState(), User::AuthenticationState::authenticatedByBiometric);
        }
        store->invalidateAuthentication();
        QVERIFY(!store->users()[0]->authenticated() && !store->users()[1]->authenticated());
    }

    void locksFollowTheirCentral()
    {
        const auto central = std::make_shared<platform::MemoryBluetoothCentral>();
        const auto lock = std::make_shared<Lock>(CentralId(LowercaseUUID(central->identifier())),
            *LockId::fromString(u"33333333-3333-4333-8333-333333333333"), QString(),
            *SerialNumber::fromString(u"AA:BB:CC:DD:EE:01"_qs));
        const auto owner = user(1);
        owner->addLock(lock);
        const auto store = makeStore();
        store->addUser(owner);

        QVERIFY(!store->connectTo(std::make_shared<platform::MemoryBluetoothCentral>()));
        QVERIFY(store->connectTo(central));
        store->updateAllState(Lock::AuthState::authenticated, {}, *central);
        QCOMPARE(store->connectedLocks(), QList<std::shared_ptr<Lock>> { lock });
        QCOMPARE(store->getUser(lock->keyLockId()), owner);
        store->updateLockName(QStringLiteral("Desk"), central);
        QCOMPARE(storedUsers().first().toObject().value(u"locks").toArray().first().toObject().value(u"name"),
            QJsonValue(u"Desk"_qs));
        store->disconnectFrom(*central);
        QVERIFY(store->connectedLocks().isEmpty());
        store->deleteLockable(*lock, *owner);
        QVERIFY(owner->locks().isEmpty());
    }

    // The questions asked across every account: who has locks or fobs, which keys count as active, and
    // finding a lock by itself, by its key-lock id in any letter case, or by its id under one address.
    void lookupsAcrossAccounts()
    {
        const auto fob = [](int n) {
            return std::make_shared<PlacedFob>(QStringLiteral("Fob %1").arg(n), idNumber(1),
                *SerialNumber::fromString(QStringLiteral("0A:1B:2C:3D:4E:%1").arg(n, 2, 10, QLatin1Char('0'))),
                EncryptionKey(AESKey(QByteArray(16, char(n)))), 0.0, FirmwareVersion(731), std::nullopt, nullptr);
        };
        const auto near = fob(1);
        const auto away = fob(2);
        const auto frozen = fob(3);
        near->setInRange(true);
        frozen->setInRange(true);
        frozen->setIsFrozen(true);
        const auto lock = std::make_shared<Lock>(CentralId(LowercaseUUID()),
            *LockId::fromString(u"abcdef12-3333-4333-8333-333333333333"), QString(),
            *SerialNumber::fromString(u"AA:BB:CC:DD:EE:01"_qs));

        const auto store = makeStore();
        QVERIFY(!store->requireBluetooth());
        QVERIFY(!store->hasAnyLock());
        const auto keyHolder = User::make(u"keys@example.com"_qs, u"K"_qs, idNumber(1), { near, away, frozen });
        store->addUser(keyHolder);
        QVERIFY(store->requireBluetooth());
        QVERIFY(!store->hasAnyLock());
        const auto lockHolder = user(2, u"Locks@example.com"_qs);
        lockHolder->addLock(lock);
        store->addUser(lockHolder);
        store->addUser(user(3));
        QVERIFY(store->hasAnyLock());

        QCOMPARE(store->allKeys().size(), 3);
        QCOMPARE(store->allActiveKeys(), (QList<std::shared_ptr<Key>> { near }));
        QCOMPARE(store->usersWithFobPaired(), QList<std::shared_ptr<User>> { keyHolder });
        // A key is found by its serial number in either letter case.
        QCOMPARE(store->getKey(*SerialNumber::fromString(u"0a:1b:2c:3d:4e:02"_qs)), away);
        QCOMPARE(store->getKey(*SerialNumber::fromString(u"0A:1B:2C:3D:4E:09"_qs)), nullptr);

        // Another object describing the same lock finds the stored one.
        const Lock twin(CentralId(LowercaseUUID()), lock->id(), u"Other name"_qs, lock->serialNumber());
        QCOMPARE(store->getLock(twin), lock);
        const KeyLockId lowerCase { lock->keyLockId().lockId.toLower(), lock->keyLockId().serialNumber.toLower() };
        QCOMPARE(store->getLock(lowerCase), lock);
        QCOMPARE(store->getLock(KeyLockId { u"00000000"_qs, u"EE01"_qs }), nullptr);
        QCOMPARE(store->getLock(lock->id(), u"Locks@example.com"_qs), lock);
        QCOMPARE(store->getLock(lock->id(), u"locks@example.com"_qs), nullptr);
        QCOMPARE(store->getLock(lock->id(), u"keys@example.com"_qs), nullptr);
    }

    void disconnectingEveryLockAndRemovingEveryone()
    {
        const auto central = std::make_shared<platform::MemoryBluetoothCentral>();
        const auto owner = user(1);
        for (int n = 1; n <= 2; ++n) {
            owner->addLock(std::make_shared<Lock>(CentralId(LowercaseUUID(central->identifier())),
                *LockId::fromString(QStringLiteral("3333333%1-3333-4333-8333-333333333333").arg(n)), QString(),
                *SerialNumber::fromString(QStringLiteral("AA:BB:CC:DD:EE:0%1").arg(n))));
        }
        const auto store = makeStore();
        store->addUser(owner);
        store->addUser(user(2));
        QVERIFY(store->connectTo(central));
        store->updateAllState(Lock::AuthState::authenticated, {}, *central);
        QCOMPARE(store->connectedLocks().size(), 2);

        store->disconnectAll();
        QVERIFY(store->connectedLocks().isEmpty());
        for (const auto& lock : owner->locks()) {
            QCOMPARE(lock->central(), nullptr);
            QCOMPARE(lock->state(), Lock::AuthState::notAuthenticated);
        }

        store->removeAllUsers();
        QVERIFY(!store->hasAnyUser());
        QCOMPARE(storedUsers(), QJsonArray());
    }
};

QTEST_GUILESS_MAIN(TestUserStore)
#include "TestUserStore.moc"
