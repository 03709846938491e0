#pragma once

#include <memory>

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include "core/Account/User.h"
#include "core/Foundation/KeychainStorage.h"
#include "core/KeyDevices/KeyLockId.h"
#include "core/KeyDevices/Lock.h"

namespace quillmar {

namespace platform {
class BluetoothCentral;
class Keychain;
} // namespace platform

class Key;
class Lockable;

// The accounts signed in on this computer, which of them is active, and the lookups of a user, lock or
// key across all of them. The list lives in memory and in the keychain item "Users", the active id in
// "ActiveUserId". Saving keeps, in their places, stored accounts this version cannot read (an account
// signed in again takes the place of its unreadable entry), and the keys of read accounts that this
// version does not know. While "Users" cannot be read, the store keeps its accounts in memory only and
// writes nothing to it until a read succeeds. Used on the main thread only.
class UserStore : public QObject {
    Q_OBJECT

public:
    // `environment` is what every account gets; the store adds itself as the list of accounts that
    // one passed biometric check unlocks.
    UserStore(std::shared_ptr<platform::Keychain> keychain, UserEnvironment environment, QObject* parent = nullptr);
    ~UserStore() override;

    const QList<std::shared_ptr<User>>& users() const { return m_users; }
    void setUsers(QList<std::shared_ptr<User>> users);

    // The user of the stored active id; else the first user, which then becomes the active one.
    std::shared_ptr<User> activeUser();
    bool hasAnyUser() const { return !m_users.isEmpty(); }
    bool hasMultipleUsers() const { return m_users.size() > 1; }
    bool hasAnyLock() const;
    bool requireBluetooth() const;
    QList<std::shared_ptr<Key>> allKeys() const;
    // Unfrozen and authenticated.
    QList<std::shared_ptr<Key>> allActiveKeys() const;
    bool hasAnyFob() const;
    bool hasAnyQuillmarGo() const;
    QList<std::shared_ptr<User>> usersWithFobPaired() const;

    bool isActiveUser(const User& user) const;
    void setActiveUser(const UserId& id);
    std::shared_ptr<User> getUser(const UserId& id) const;
    std::shared_ptr<User> getUserForEmail(const QString& email) const;
    std::shared_ptr<User> getUser(const KeyLockId& keyLockId) const;

    // Appends a user whose id is new and makes it active; a present id keeps the present object.
    // Saves in both cases.
    void addUser(std::shared_ptr<User> user);
    // Locks every account of this process by hand (`User::lockByHand`), which takes every key out of
    // range until it shows itself again. Saves nothing.
    void lockApp();
    // Removes the account, locks it, drops its session manager and announces it; saves.
    void logout(const User& user);
    // Logs every account out; "Users" is left an empty list, without the entries this version cannot
    // read, and is written to from then on even when it could not be read before.
    void logoutAll();
    void removeAllUsers() { logoutAll(); }

    std::shared_ptr<Lock> getLock(const Lock& lock) const;
    std::shared_ptr<Lock> getLock(const KeyLockId& keyLockId) const;
    std::shared_ptr<Lock> getLock(const LockId& lockId, const QString& email) const;
    QList<std::shared_ptr<Lock>> connectedLocks() const;
    void updateLockName(const QString& name, const std::shared_ptr<platform::BluetoothCentral>& central);
    void deleteLockable(const Lockable& lockable, User& user);
    // True when some lock belongs to the central.
    bool connectTo(const std::shared_ptr<platform::BluetoothCentral>& central);
    void disconnectFrom(const platform::BluetoothCentral& central);
    void disconnectAll();
    void updateState(Lock::AuthState state, const KeyLockId& keyLockId);
    // Of the central's locks, those named (all when none is named) get the state.
    void updateAllState(
        Lock::AuthState state, const QList<KeyLockId>& keyLockIds, const platform::BluetoothCentral& central);
    std::shared_ptr<Key> getKey(const SerialNumber& serialNumber) const;

    // Writes the accounts to "Users" before it returns. Waits first for a save still running.
    void saveUsers();
    // The same, with the keychain's round trips on a thread of their own: the accounts are encoded
    // now, stored soon, in order with every other save. For the moments the window must not stand
    // still (a keyring rewrites its whole file on each write, which can take a second).
    void saveUsersSoon();
    // Waits until the saves `saveUsersSoon` started are stored (or failed, which is logged).
    void finishSaving();
    // Merges another process's changes to "Users": its removals and additions, and for the users in
    // both only the password date.
    void syncUsers();
    void invalidateAuthentication();

    // Whether "Users" could be read, so that saving writes to it.
    bool isPersisting() const { return m_persisting; }

Q_SIGNALS:
    // Before an operation that changes what the store answers.
    void aboutToChange();
    void usersChanged();
    // Once per account that a logout removed; its vault clean-up listens.
    void userLoggedOut(std::shared_ptr<quillmar::User> user);

private:
    std::optional<QList<std::shared_ptr<User>>> readStoredUsers(bool logFailure);
    void writeActiveUserId(const std::optional<UserId>& id);
    void removeUsers(const std::function<bool(const User&)>& removed);
    template <typename Match, typename Update> void updateLocks(Match match, Update update);

    // The latest accounts `saveUsersSoon` encoded and not yet stored, shared with the thread that
    // stores them one after the other.
    struct PendingSave;

    KeychainStorage<QList<std::shared_ptr<User>>> m_usersInKeychain;
    std::shared_ptr<PendingSave> m_pendingSave;
    QFuture<void> m_saving;
    KeychainStorage<UserId> m_activeUserId;
    UserEnvironment m_environment;
    QList<std::shared_ptr<User>> m_users;
    bool m_persisting = false;
};

} // namespace quillmar
