#include "core/Account/UserStore.h"

#include <QMutex>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent>

#include "base/QMLogger.h"
#include "base/WorkerPool.h"
#include "core/Foundation/KeychainStorageKey.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/Lockable.h"
#include "platform/Bluetooth/BluetoothCentral.h"

namespace quillmar {

namespace {

bool userStoreSameSerial(const SerialNumber& a, const SerialNumber& b)
{
    return a.text().toUpper() == b.text().toUpper();
}

bool isLockOfCentral(const Lock& lock, const platform::BluetoothCentral& central)
{
    return lock.centralId().rawValue().uuid() == central.identifier();
}

// The one thread that stores the accounts for saveUsersSoon: apart from the worker pool, whose threads
// may all be opening a vault's items for seconds.
QThreadPool* userStoreSavingThread()
{
    static QThreadPool* const pool = [] {
        QThreadPool* threads = makeProcessPool();
        threads->setMaxThreadCount(1);
        return threads;
    }();
    return pool;
}

} // namespace

struct UserStore::PendingSave {
    QMutex lock;
    std::optional<QJsonArray> next;
    bool storing = false;
};

UserStore::UserStore(std::shared_ptr<platform::Keychain> keychain, UserEnvironment environment, QObject* parent)
    : QObject(parent)
    , m_usersInKeychain(keychain, KeychainStorageKey::users)
    , m_pendingSave(std::make_shared<PendingSave>())
    , m_activeUserId(keychain, KeychainStorageKey::activeUserId)
    , m_environment(std::move(environment))
{
    const QPointer<UserStore> self(this);
    m_environment.authentication.everyAccount = [self] {
        QList<UserAuthentication*> accounts;
        if (self) {
            for (const auto& user : self->m_users) {
                accounts.append(&user->authentication());
            }
        }
        return accounts;
    };

    if (std::optional<QList<std::shared_ptr<User>>> stored = readStoredUsers(true)) {
        m_persisting = true;
        m_users = std::move(*stored);
        if (!m_users.isEmpty() && !m_activeUserId.value()) {
            writeActiveUserId(m_users.first()->id());
        }
    }
}

UserStore::~UserStore()
{
    finishSaving();
}

std::optional<QList<std::shared_ptr<User>>> UserStore::readStoredUsers(bool logFailure)
{
    try {
        const User::DecodingScope scope(m_environment);
        std::optional<QList<std::shared_ptr<User>>> stored = m_usersInKeychain.read();
        if (!stored) {
            // No item yet: an empty list is what there is, and it is written so that others see it.
            stored.emplace();
            m_usersInKeychain.set(*stored);
        }
        return stored;
    } catch (const std::exception& error) {
        if (logFailure) {
            // Writing now would replace accounts that may become readable again (a locked keychain,
            // a newer version's list): they are left alone until a read succeeds.
            QMLogger::generic().error(u"Users could not be read; accounts are kept in memory only: %@", { error });
        }
        return std::nullopt;
    }
}

void UserStore::setUsers(QList<std::shared_ptr<User>> users)
{
    m_users = std::move(users);
    Q_EMIT usersChanged();
}

void UserStore::writeActiveUserId(const std::optional<UserId>& id)
{
    try {
        m_activeUserId.set(id);
    } catch (const std::exception&) {
        // Logged by the storage; the in-memory answer stands.
    }
}

std::shared_ptr<User> UserStore::activeUser()
{
    const std::optional<UserId> activeId = m_activeUserId.value();
    if (activeId) {
        for (const auto& user : m_users) {
            if (user->id() == *activeId) {
                return user;
            }
        }
    }
    if (m_users.isEmpty()) {
        writeActiveUserId(std::nullopt);
        return nullptr;
    }
    writeActiveUserId(m_users.first()->id());
    return m_users.first();
}

bool UserStore::hasAnyLock() const
{
    return std::any_of(m_users.cbegin(), m_users.cend(), [](const auto& user) { return !user->locks().isEmpty(); });
}

bool UserStore::requireBluetooth() const
{
    return std::any_of(m_users.cbegin(), m_users.cend(),
        [](const auto& user) { return !user->locks().isEmpty() || !user->keys().isEmpty(); });
}

QList<std::shared_ptr<Key>> UserStore::allKeys() const
{
    QList<std::shared_ptr<Key>> keys;
    for (const auto& user : m_users) {
        keys.append(user->keys());
    }
    return keys;
}

QList<std::shared_ptr<Key>> UserStore::allActiveKeys() const
{
    QList<std::shared_ptr<Key>> keys;
    for (const auto& key : allKeys()) {
        if (!key->isFrozen() && key->authenticated()) {
            keys.append(key);
        }
    }
    return keys;
}

bool UserStore::hasAnyFob() const
{
    const auto keys = allKeys();
    return std::any_of(keys.cbegin(), keys.cend(), [](const auto& key) { return key->type() == Key::KeyType::fob; });
}

bool UserStore::hasAnyQuillmarGo() const
{
    const auto keys = allKeys();
    return std::any_of(
        keys.cbegin(), keys.cend(), [](const auto& key) { return key->type() == Key::KeyType::quillmarGo; });
}

QList<std::shared_ptr<User>> UserStore::usersWithFobPaired() const
{
    QList<std::shared_ptr<User>> result;
    for (const auto& user : m_users) {
        const auto& keys = user->keys();
        if (std::any_of(
                keys.cbegin(), keys.cend(), [](const auto& key) { return dynamic_cast<const Fob*>(key.get()); })) {
            result.append(user);
        }
    }
    return result;
}

bool UserStore::isActiveUser(const User& user) const
{
    const std::optional<UserId> activeId = m_activeUserId.value();
    return activeId && *activeId == user.id();
}

void UserStore::setActiveUser(const UserId& id)
{
    Q_EMIT aboutToChange();
    writeActiveUserId(id);
}

std::shared_ptr<User> UserStore::getUser(const UserId& id) const
{
    for (const auto& user : m_users) {
        if (user->id() == id) {
            return user;
        }
    }
    return nullptr;
}

std::shared_ptr<User> UserStore::getUserForEmail(const QString& email) const
{
    for (const auto& user : m_users) {
        if (user->email() == email) {
            return user;
        }
    }
    return nullptr;
}

std::shared_ptr<User> UserStore::getUser(const KeyLockId& keyLockId) const
{
    for (const auto& user : m_users) {
        for (const auto& lock : user->locks()) {
            if (lock->keyLockId() == keyLockId) {
                return user;
            }
        }
    }
    return nullptr;
}

void UserStore::addUser(std::shared_ptr<User> user)
{
    if (!getUser(user->id())) {
        user->setEnvironment(m_environment);
        m_users.append(user);
        Q_EMIT usersChanged();
        Q_EMIT aboutToChange();
        writeActiveUserId(user->id());
    }
    saveUsers();
}

void UserStore::lockApp()
{
    for (const auto& user : m_users) {
        user->lockByHand();
    }
}

void UserStore::removeUsers(const std::function<bool(const User&)>& removed)
{
    QList<std::shared_ptr<User>> kept;
    QList<std::shared_ptr<User>> gone;
    for (const auto& user : m_users) {
        (removed(*user) ? gone : kept).append(user);
    }
    setUsers(kept);
    // A signed-out account must not stay unlocked, nor keep a live session, for whoever still holds it.
    for (const auto& user : gone) {
        user->invalidateAuthenticationState();
        // Announced while the user still holds its manager, so that the vault clean-up can end it.
        Q_EMIT userLoggedOut(user);
        user->setSessionManager(nullptr);
    }
}

void UserStore::logout(const User& user)
{
    Q_EMIT aboutToChange();
    const UserId id = user.id();
    removeUsers([&id](const User& candidate) { return candidate.id() == id; });
    const std::optional<UserId> activeId = m_activeUserId.value();
    if (activeId && *activeId == id) {
        writeActiveUserId(m_users.isEmpty() ? std::nullopt : std::optional<UserId>(m_users.first()->id()));
    }
    saveUsers();
}

void UserStore::logoutAll()
{
    // A save still on its way would bring the accounts back after they were cleared.
    finishSaving();
    removeUsers([](const User&) { return true; });
    // Signing out of every account leaves none behind, also none this version cannot read: the item
    // goes first, so that its unreadable entries (or a value that is no list) go with it.
    try {
        m_usersInKeychain.set(std::nullopt);
        m_usersInKeychain.set(QList<std::shared_ptr<User>>());
        m_persisting = true;
    } catch (const std::exception&) {
        // Logged by the storage; a keychain that cannot be written keeps what it holds.
    }
}

std::shared_ptr<Lock> UserStore::getLock(const Lock& lock) const
{
    return getLock(lock.keyLockId());
}

std::shared_ptr<Lock> UserStore::getLock(const KeyLockId& keyLockId) const
{
    for (const auto& user : m_users) {
        for (const auto& lock : user->locks()) {
            if (lock->keyLockId() == keyLockId) {
                return lock;
            }
        }
    }
    return nullptr;
}

std::shared_ptr<Lock> UserStore::getLock(const LockId& lockId, const QString& email) const
{
    for (const auto& user : m_users) {
        if (user->email() != email) {
            continue;
        }
        for (const auto& lock : user->locks()) {
            if (lock->id() == lockId) {
                return lock;
            }
        }
    }
    return nullptr;
}

QList<std::shared_ptr<Lock>> UserStore::connectedLocks() const
{
    QList<std::shared_ptr<Lock>> result;
    for (const auto& user : m_users) {
        for (const auto& lock : user->locks()) {
            if (lock->state() == Lock::AuthState::authenticated && lock->central()) {
                result.append(lock);
            }
        }
    }
    return result;
}

template <typename Match, typename Update> void UserStore::updateLocks(Match match, Update update)
{
    for (const auto& user : m_users) {
        QList<std::shared_ptr<Lock>> locks = user->locks();
        for (const auto& lock : locks) {
            if (match(*lock)) {
                update(*lock);
            }
        }
        user->setLocks(std::move(locks));
    }
    Q_EMIT usersChanged();
}

void UserStore::updateLockName(const QString& name, const std::shared_ptr<platform::BluetoothCentral>& central)
{
    updateLocks([&central](const Lock& lock) { return isLockOfCentral(lock, *central); },
        [&](Lock& lock) {
            lock.setName(name);
            lock.setCentral(central);
        });
    saveUsers();
}

void UserStore::deleteLockable(const Lockable& lockable, User& user)
{
    Q_EMIT aboutToChange();
    if (const auto* lock = dynamic_cast<const Lock*>(&lockable)) {
        user.deleteLock(*lock);
    } else if (const auto* key = dynamic_cast<const Key*>(&lockable)) {
        user.deleteKey(*key);
    }
    saveUsers();
}

bool UserStore::connectTo(const std::shared_ptr<platform::BluetoothCentral>& central)
{
    bool matched = false;
    updateLocks([&central](const Lock& lock) { return isLockOfCentral(lock, *central); },
        [&](Lock& lock) {
            lock.setCentral(central);
            matched = true;
        });
    return matched;
}

void UserStore::disconnectFrom(const platform::BluetoothCentral& central)
{
    updateLocks([&central](const Lock& lock) { return isLockOfCentral(lock, central); },
        [](Lock& lock) {
            lock.setCentral(nullptr);
            lock.setState(Lock::AuthState::notAuthenticated);
        });
}

void UserStore::disconnectAll()
{
    updateLocks([](const Lock&) { return true; },
        [](Lock& lock) {
            lock.setCentral(nullptr);
            lock.setState(Lock::AuthState::notAuthenticated);
        });
}

void UserStore::updateState(Lock::AuthState state, const KeyLockId& keyLockId)
{
    updateLocks([&keyLockId](const Lock& lock) { return lock.keyLockId() == keyLockId; },
        [state](Lock& lock) { lock.setState(state); });
}

void UserStore::updateAllState(
    Lock::AuthState state, const QList<KeyLockId>& keyLockIds, const platform::BluetoothCentral& central)
{
    updateLocks(
        [&](const Lock& lock) {
            return isLockOfCentral(lock, central) && (keyLockIds.isEmpty() || keyLockIds.contains(lock.keyLockId()));
        },
        [state](Lock& lock) { lock.setState(state); });
}

std::shared_ptr<Key> UserStore::getKey(const SerialNumber& serialNumber) const
{
    for (const auto& user : m_users) {
        for (const auto& key : user->keys()) {
            if (userStoreSameSerial(key->serialNumber(), serialNumber)) {
                return key;
            }
        }
    }
    return nullptr;
}

void UserStore::saveUsers()
{
    // A save still on its way must not land over this newer one.
    finishSaving();
    if (!m_persisting) {
        return;
    }
    try {
        m_usersInKeychain.set(m_users);
    } catch (const std::exception&) {
        // Logged by the storage; the accounts in memory stay as they are.
    }
}

void UserStore::saveUsersSoon()
{
    if (!m_persisting) {
        return;
    }
    // The accounts are objects of this thread: encoded here, stored there.
    const QJsonArray written = KeychainStorage<QList<std::shared_ptr<User>>>::encodeList(m_users);
    {
        const QMutexLocker locked(&m_pendingSave->lock);
        m_pendingSave->next = written;
        if (std::exchange(m_pendingSave->storing, true)) {
            // The running store takes it next.
            return;
        }
    }
    m_saving = QtConcurrent::run(userStoreSavingThread(), [pending = m_pendingSave, storage = m_usersInKeychain] {
        for (;;) {
            std::optional<QJsonArray> next;
            {
                const QMutexLocker locked(&pending->lock);
                next = std::exchange(pending->next, std::nullopt);
                if (!next) {
                    pending->storing = false;
                    return;
                }
            }
            try {
                storage.setEncodedList(*next);
            } catch (const std::exception&) {
                // Logged by the storage; the accounts in memory stay as they are.
            }
        }
    });
}

void UserStore::finishSaving()
{
    m_saving.waitForFinished();
}

void UserStore::syncUsers()
{
    // What this process stored last is read back as stored.
    finishSaving();
    std::optional<QList<std::shared_ptr<User>>> stored = readStoredUsers(false);
    if (!stored) {
        return;
    }
    const bool recovering = !m_persisting;
    m_persisting = true;

    const auto storedUser = [&stored](const UserId& id) -> std::shared_ptr<User> {
        for (const auto& user : *stored) {
            if (user->id() == id) {
                return user;
            }
        }
        return nullptr;
    };
    QList<std::shared_ptr<User>> merged;
    for (const auto& user : m_users) {
        if (const auto persisted = storedUser(user->id())) {
            user->updateUser(*persisted);
            merged.append(user);
        } else if (recovering) {
            // Added while the list could not be read: it was never stored, not removed by anyone.
            merged.append(user);
        }
    }
    for (const auto& user : *stored) {
        if (!std::any_of(
                merged.cbegin(), merged.cend(), [&user](const auto& kept) { return kept->id() == user->id(); })) {
            merged.append(user);
        }
    }
    setUsers(merged);
    if (recovering) {
        saveUsers();
    }
}

void UserStore::invalidateAuthentication()
{
    for (const auto& user : m_users) {
        user->invalidateAuthenticationState();
    }
}

} // namespace quillmar
