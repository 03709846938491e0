#include "app/LegacyBridge/SaveVaultObjectP2Handler.h"

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "app/BridgeProtocol/CreateVaultObjectHandler.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "app/LegacyBridge/LegacySaveRequest.h"
#include "app/LegacyBridge/SaveVaultObjectP1Handler.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Analytics/QMEventLogger.h"
#include "core/Vault/PasswordEditingComponent.h"
#include "core/Vault/VaultItemEventLogger.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

namespace {

// The encrypted bridge's refusals in this bridge's words: what the older extensions show for a wrong
// PIN or vault password. The steps run password first, so a refusal that leaves the account unlocked
// came from the PIN step.
WebSocketErrorCode legacyRefusal(const WebSocketError& error, const User& user)
{
    switch (error.code()) {
    case WebSocketErrorCode::mfaFailed:
        return WebSocketErrorCode::invalidPin;
    case WebSocketErrorCode::unauthorized:
        return user.authenticated() ? WebSocketErrorCode::invalidPin : WebSocketErrorCode::invalidPassword;
    default:
        return error.code();
    }
}

} // namespace

SaveVaultObjectP2Handler::SaveVaultObjectP2Handler(std::shared_ptr<UserStore> userStore,
    std::shared_ptr<NetworkingClient> eventClient, AuthenticateForBrowserExtension::Services authorisation)
    : m_userStore(std::move(userStore))
    , m_eventClient(std::move(eventClient))
    , m_authorisation(std::move(authorisation))
{
}

QCoro::Task<LegacyMessages> SaveVaultObjectP2Handler::handle(QByteArray data)
{
    const LegacySaveRequest request = LegacySaveRequest::read(data);
    const std::shared_ptr<NetworkingClient> eventClient = m_eventClient;

    if (!request.credId) {
        const std::shared_ptr<User> user = request.userId ? m_userStore->getUser(*request.userId) : nullptr;
        if (!user) {
            throw WebSocketError(WebSocketErrorCode::invalidUserId);
        }
        const std::shared_ptr<VaultSessionManager> manager = BridgeCredentialRecords::sessionManager(*user);
        if (!manager) {
            throw WebSocketError(WebSocketErrorCode::invalidUserId);
        }
        PasswordEditingComponent component = PasswordEditingComponent::withDomains(std::nullopt);
        component.username = request.username;
        component.password = request.password;
        component.is2FAEnabled = request.enable2fa;
        component.web = { CredWeb(request.url, request.navigateUrl, request.autofillData.value_or(AutofillData())) };
        auto creating = CreateVaultObjectHandler::createLogin(user, manager, component, eventClient, request.url);
        co_await creating;
        co_return LegacyMessages {};
    }

    const auto found = SaveVaultObjectP1Handler::findVaultObject(*m_userStore, *request.credId);
    // A login the account may only read is refused like an unknown one.
    if (!found || !found->second->canEdit()) {
        throw WebSocketError(WebSocketErrorCode::invalidRequest);
    }
    const auto& [user, item] = *found;
    const std::shared_ptr<VaultSessionManager> manager = BridgeCredentialRecords::sessionManager(*user);
    if (!manager) {
        throw WebSocketError(WebSocketErrorCode::invalidRequest);
    }
    std::optional<WebSocketErrorCode> refusal;
    try {
        AuthenticateForBrowserExtension authorisation(m_authorisation, user, item);
        auto authorising = authorisation.authenticate(false);
        co_await authorising;
    } catch (const WebSocketError& error) {
        refusal = legacyRefusal(error, *user);
    }
    if (refusal) {
        throw WebSocketError(*refusal);
    }
    PasswordEditingComponent component = PasswordEditingComponent::fromVaultObject(*item);
    component.username = request.username;
    component.password = request.password;
    // The page may turn the PIN on, never off: off would hand the password out without it.
    component.is2FAEnabled = component.is2FAEnabled || request.enable2fa;
    // The shown item changes only once the vault accepted the change.
    const std::shared_ptr<VaultObject> copy = item->detachedCopy();
    NoVaultItemEvents noEvents;
    copy->update(*user, component, noEvents);
    const UserId userId = user->id();
    auto saving = manager->updateVaultObjects({ copy });
    co_await saving;
    auto update
        = QMEventLogger::logEvent(QMEventLogger::Event::password_update, userId, manager, eventClient, request.url);
    co_await update;
    co_return LegacyMessages {};
}

} // namespace quillmar
