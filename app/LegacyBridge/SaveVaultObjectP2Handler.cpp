#include "app/LegacyBridge/SaveVaultObjectP2Handler.h"

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "app/LegacyBridge/LegacySaveRequest.h"
#include "app/LegacyBridge/SaveVaultObjectP1Handler.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Analytics/QMEventLogger.h"
#include "base/QMLogger.h"
#include "core/Vault/VaultItemEventLogger.h"
#include "core/Vault/PasswordEditingComponent.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

namespace {

// The page never sets a one-time password: an item's own is only carried over, and reporting it as
// made would count it again on every save.
class NoItemEvents final : public VaultItemEventLogger {
public:
    void otpAuthCreated(const UserId&, const QString&) override { }
};

} // namespace

SaveVaultObjectP2Handler::SaveVaultObjectP2Handler(
    std::shared_ptr<UserStore> userStore, std::shared_ptr<NetworkingClient> eventClient)
    : m_userStore(std::move(userStore))
    , m_eventClient(std::move(eventClient))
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
        NoItemEvents noEvents;
        const std::shared_ptr<VaultObject> item = VaultObject::make(*user, component, noEvents);
        // Created without the service's copy, then fetched as the add screen does: once the service
        // holds the item, a failed fetch must not make the extension try again and save it twice.
        auto creating = manager->createVaultObjects({ item }, false);
        QList<VaultObjectId> ids = co_await creating;
        if (!ids.contains(item->credId())) {
            ids.append(item->credId());
        }
        try {
            auto fetching = manager->getVaultObject(ids);
            co_await fetching;
        } catch (const std::exception& error) {
            QMLogger::vault().error(u"Failed to fetch the created vault object %@", { error });
        }
        const UserId userId = user->id();
        auto registration = QMEventLogger::logEvent(
            QMEventLogger::Event::website_registration, userId, manager, eventClient, request.url);
        co_await registration;
        auto creation = QMEventLogger::logEvent(
            QMEventLogger::Event::password_creation, userId, manager, eventClient, request.url);
        co_await creation;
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
    PasswordEditingComponent component = PasswordEditingComponent::fromVaultObject(*item);
    component.username = request.username;
    component.password = request.password;
    // The page may turn the PIN on, never off: off would hand the password out without it.
    component.is2FAEnabled = component.is2FAEnabled || request.enable2fa;
    // The shown item changes only once the vault accepted the change.
    const std::shared_ptr<VaultObject> copy = item->detachedCopy();
    NoItemEvents noEvents;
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
