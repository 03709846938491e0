#include "app/KeysScreens/FobDetailViewModel.h"

#include "app/KeysScreens/KeyWebClient.h"
#include "app/KeysScreens/KeysScreensError.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/Fob.h"

namespace quillmar {

FobDetailViewModel::FobDetailViewModel(std::shared_ptr<User> user, std::shared_ptr<Fob> fob,
    std::shared_ptr<NetworkingClient> networkClient, std::shared_ptr<UserStore> userStore, QObject* parent)
    : QObject(parent)
    , m_user(std::move(user))
    , m_fob(std::move(fob))
    , m_networkClient(std::move(networkClient))
    , m_userStore(std::move(userStore))
{
}

QCoro::Task<bool> FobDetailViewModel::toggleLowBatteryEmail()
{
    const std::shared_ptr<User> user = m_user;
    const std::shared_ptr<UserStore> userStore = m_userStore;
    const bool canSend = user->appCanSendEmails();
    const std::optional<LockId> lockId = m_fob->lockId();
    if (!lockId) {
        throw KeysScreensError(KeysScreensErrorCode::noLocalLockId);
    }
    KeyWebClient client(m_networkClient);
    auto request = client.setEmailPreferences(user->email(), *lockId, !canSend);
    co_await request;
    user->setAppCanSendEmails(!canSend);
    if (userStore) {
        userStore->saveUsers();
    }
    co_return false;
}

} // namespace quillmar
