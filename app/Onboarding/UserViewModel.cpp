#include "app/Onboarding/UserViewModel.h"

#include <QPointer>

#include "core/VaultWeb/GroupRequests.h"
#include "core/Account/RecoveryWebClient.h"
#include "base/QMLogger.h"
#include "core/Account/AuthenticationRecords.h"
#include "core/Account/AuthenticationWebProtocol.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/BannerView.h"
#include "core/Networking/APIError.h"
#include "core/Networking/NetworkRequest.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultWeb/VaultRequests.h"

namespace quillmar {

namespace {

// The account's vault session manager only once its vault was opened: an account whose items were
// never loaded has nothing to count or delete.
std::shared_ptr<VaultSessionManager> openedSession(const User& user)
{
    return std::dynamic_pointer_cast<VaultSessionManager>(user.existingSessionManager());
}

} // namespace

UserViewModel::UserViewModel(std::shared_ptr<User> user, Services services, QObject* parent)
    : QObject(parent)
    , m_user(std::move(user))
    , m_services(std::move(services))
{
    const std::shared_ptr<VaultSessionManager> session = openedSession(*m_user);
    const std::shared_ptr<VaultObjectStore> store = session ? session->vaultObjectStore() : nullptr;
    m_numObjects = store ? int(store->count()) : 0;
}

void UserViewModel::setShowRecoveryCodeView(bool show)
{
    m_showRecoveryCodeView = show;
    Q_EMIT changed();
}

QCoro::Task<> UserViewModel::refreshAccount()
{
    // The pane may close while a request runs: the model is touched only while it lives.
    const QPointer<UserViewModel> self(this);
    const std::shared_ptr<User> user = m_user;
    const Services services = m_services;
    try {
        auto asking = sendRecord(GetEmailRequest { user->id() }, *services.client);
        const GetEmailResponse answer = co_await asking;
        if (answer.name != user->name()) {
            user->setName(answer.name);
            services.userStore->saveUsers();
            if (self) {
                Q_EMIT changed();
            }
        }
        auto key = sendRecord(GetVaultPublicKeyRequest { user->id() }, *services.client);
        const GetVaultPublicKeyResponse publicKey = co_await key;
        if (self && !publicKey.signedKey) {
            m_needToCreateSignedKey = true;
            Q_EMIT changed();
        }
    } catch (const std::exception&) {
        // The pane keeps what it shows; the group-share section then follows the account alone.
    }
}

QCoro::Task<> UserViewModel::refreshRecoveryCodeState()
{
    const QPointer<UserViewModel> self(this);
    const std::shared_ptr<User> user = m_user;
    const std::shared_ptr<RecoveryWebClient> web = m_services.recoveryWeb;
    LoadingState<bool> state;
    try {
        auto requesting = std::dynamic_pointer_cast<VaultSessionRequesting>(user->sessionManager());
        if (!requesting) {
            throw APIError(APIErrorCode::invalidRequest);
        }
        auto request = requesting->makeRequest([web, id = user->id()](VaultSessionRequesting::SessionId token) {
            return NetworkingClient::dropAnswer(web->getRecoveryKey(id, token));
        });
        co_await request;
        state = LoadingState<bool>::loaded(true);
    } catch (const APIError& error) {
        state = error.code() == APIErrorCode::invalidRequest ? LoadingState<bool>::loaded(false)
                                                             : LoadingState<bool>::error(std::current_exception());
    } catch (...) {
        state = LoadingState<bool>::error(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    m_recoveryCodeState = std::move(state);
    Q_EMIT changed();
}

QCoro::Task<> UserViewModel::enableGroupShare()
{
    const QPointer<UserViewModel> self(this);
    const std::shared_ptr<User> user = m_user;
    const Services services = m_services;
    const QString typedPassword = password;
    try {
        auto login = services.authentication->performLogin(user->email(), typedPassword);
        const LoginResponse answer = co_await login;
        auto enabling = sendRecord(EnableGroupSharing { answer.loginId }, *services.client);
        co_await enabling;
    } catch (const std::exception& error) {
        BannerView::showError(tr("Failed to enable group share"), error);
        co_return;
    }
    if (self) {
        m_needToCreateSignedKey = false;
        Q_EMIT changed();
    }
    BannerView::showSuccess(tr("Group Share Enabled"), QString());
}

QCoro::Task<> UserViewModel::deleteAllVaultObjects()
{
    const std::shared_ptr<User> user = m_user;
    const std::shared_ptr<VaultSessionManager> session = openedSession(*user);
    const std::shared_ptr<VaultObjectStore> store = session ? session->vaultObjectStore() : nullptr;
    if (!store) {
        co_return;
    }
    const auto objects = store->cachedObjects();
    const std::shared_ptr<AuthenticationWebProtocol> authentication = m_services.authentication;
    try {
        auto login = authentication->performLogin(user->email(), password);
        co_await login;
        auto deleting = session->deleteVaultObjects(objects);
        co_await deleting;
    } catch (const std::exception& error) {
        QMLogger::generic().error(u"Failed to delete all vault objects for %s: %@", { user->email(), error });
        BannerView::showError(error);
    }
}

} // namespace quillmar
