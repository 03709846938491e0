#pragma once

#include <memory>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

class Lockable;
class NetworkingClient;
class User;
class UserStore;

// Removes a key or a lock from the account at the web service, then from the user here. The local
// removal through the device managers is the application manager's (`AppManager::deleteLockable`).
class DeleteLockableViewModel : public QObject {
    Q_OBJECT

public:
    DeleteLockableViewModel(std::shared_ptr<Lockable> lockable, std::shared_ptr<User> user,
        std::shared_ptr<NetworkingClient> networkClient, std::shared_ptr<UserStore> userStore,
        QObject* parent = nullptr);

    const std::shared_ptr<Lockable>& lockable() const { return m_lockable; }
    const std::shared_ptr<User>& user() const { return m_user; }

    // Sends "remove-key-from-lock" with the lockable's serial number and lock id, then drops it from
    // the user. A failure (also a lock id that cannot be read, before anything is sent) is thrown and
    // changes nothing.
    QCoro::Task<> deleteLockable(LoginId loginId);

private:
    std::shared_ptr<Lockable> m_lockable;
    std::shared_ptr<User> m_user;
    std::shared_ptr<NetworkingClient> m_networkClient;
    std::shared_ptr<UserStore> m_userStore;
};

} // namespace quillmar
