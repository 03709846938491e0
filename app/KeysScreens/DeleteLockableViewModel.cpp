#include "app/KeysScreens/DeleteLockableViewModel.h"

#include "app/KeysScreens/KeysScreensError.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/Lockable.h"

namespace quillmar {

DeleteLockableViewModel::DeleteLockableViewModel(std::shared_ptr<Lockable> lockable, std::shared_ptr<User> user,
    std::shared_ptr<NetworkingClient> networkClient, std::shared_ptr<UserStore> userStore, QObject* parent)
    : QObject(parent)
    , m_lockable(std::move(lockable))
    , m_user(std::move(user))
    , m_networkClient(std::move(networkClient))
    , m_userStore(std::move(userStore))
{
}

QCoro::Task<> DeleteLockableViewModel::deleteLockable(LoginId loginId)
{
    const std::shared_ptr<Lockable> lockable = m_lockable;
    const std::shared_ptr<User> user = m_user;
    const std::shared_ptr<UserStore> userStore = m_userStore;
    const std::optional<LockId> lockId = lockable->lockId();
    if (!lockId) {
        throw KeysScreensError(KeysScreensErrorCode::noLocalLockId);
    }
    SetupWebClient client(m_networkClient);
    auto request = client.removeKeyFromLock(std::move(loginId), lockable->serialNumber(), *lockId);
    co_await request;
    if (userStore) {
        userStore->deleteLockable(*lockable, *user);
    }
}

} // namespace quillmar
