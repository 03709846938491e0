#include "app/BridgeProtocol/CreateVaultObjectHandler.h"

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "app/BridgeProtocol/CreateVaultObjectRequest.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Analytics/QMEventLogger.h"
#include "core/Passkeys/AutofillData.h"
#include "core/Vault/PasswordEditingComponent.h"
#include "core/Vault/VaultItemEventLogger.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

namespace {

AutofillData unclassified(const QList<HTMLInputField>& fields)
{
    AutofillData data;
    data.setUnclassifiedInputsData(fields);
    return data;
}

// The page's fields go to the first web usage whose autofill data they change; when no web usage has
// any autofill data yet, the first web usage gets them as they came. False when nothing changed.
bool mergeInputFields(QList<VaultUsage>& usages, const QList<HTMLInputField>& fields)
{
    bool anyData = false;
    for (VaultUsage& usage : usages) {
        const CredWeb* web = usage.web();
        const std::optional<AutofillData> stored = web ? web->autofillData() : std::nullopt;
        if (!stored) {
            continue;
        }
        anyData = true;
        AutofillData merged = *stored;
        merged.updateInputFields(fields);
        if (merged != *stored) {
            CredWeb changed = *web;
            changed.setAutofillData(merged);
            usage = VaultUsage(changed);
            return true;
        }
    }
    if (anyData) {
        return false;
    }
    for (VaultUsage& usage : usages) {
        if (const CredWeb* web = usage.web()) {
            CredWeb changed = *web;
            changed.setAutofillData(unclassified(fields));
            usage = VaultUsage(changed);
            return true;
        }
    }
    return false;
}

} // namespace

CreateVaultObjectHandler::CreateVaultObjectHandler(std::shared_ptr<UserStore> userStore,
    std::shared_ptr<NetworkingClient> eventClient, AuthenticateForBrowserExtension::Services authorisation)
    : m_userStore(std::move(userStore))
    , m_eventClient(std::move(eventClient))
    , m_authorisation(std::move(authorisation))
{
}

QCoro::Task<std::optional<QByteArray>> CreateVaultObjectHandler::handle(QByteArray data)
{
    CreateVaultObjectRequest request = CreateVaultObjectRequest::fromJson(BridgeCredentialRecords::payloadObject(data));
    std::shared_ptr<User> user = m_userStore->getUser(request.userId);
    if (!user) {
        throw WebSocketError(WebSocketErrorCode::invalidUserId);
    }
    if (request.credId) {
        auto updating = update(std::move(request), std::move(user));
        co_await updating;
    } else {
        auto creating = create(std::move(request), std::move(user));
        co_await creating;
    }
    co_return BridgeCredentialRecords::encoded(QJsonObject {});
}

QCoro::Task<> CreateVaultObjectHandler::createLogin(std::shared_ptr<User> user,
    std::shared_ptr<VaultSessionManager> manager, PasswordEditingComponent component,
    std::shared_ptr<NetworkingClient> eventClient, QString website)
{
    NoVaultItemEvents noEvents;
    auto saving = BridgeCredentialRecords::createVaultObject(manager, VaultObject::make(*user, component, noEvents));
    co_await saving;
    const UserId userId = user->id();
    auto registration
        = QMEventLogger::logEvent(QMEventLogger::Event::website_registration, userId, manager, eventClient, website);
    co_await registration;
    auto creation
        = QMEventLogger::logEvent(QMEventLogger::Event::password_creation, userId, manager, eventClient, website);
    co_await creation;
}

QCoro::Task<> CreateVaultObjectHandler::create(CreateVaultObjectRequest request, std::shared_ptr<User> user)
{
    const std::shared_ptr<VaultSessionManager> manager = BridgeCredentialRecords::sessionManager(*user);
    if (!manager) {
        throw WebSocketError(WebSocketErrorCode::invalidRequest);
    }
    PasswordEditingComponent component = PasswordEditingComponent::withDomains(std::nullopt);
    component.username = request.username;
    component.password = request.password;
    component.title = request.title;
    component.web = { CredWeb(request.title, request.url, unclassified(request.inputFields)) };
    auto saving = createLogin(user, manager, component, m_eventClient, request.url);
    co_await saving;
}

QCoro::Task<> CreateVaultObjectHandler::update(CreateVaultObjectRequest request, std::shared_ptr<User> user)
{
    const std::shared_ptr<NetworkingClient> eventClient = m_eventClient;
    const std::shared_ptr<VaultSessionManager> manager = BridgeCredentialRecords::sessionManager(*user);
    const std::shared_ptr<VaultObjectStore> store = manager ? manager->vaultObjectStore() : nullptr;
    const std::shared_ptr<VaultObject> item = store ? store->vaultObject(*request.credId) : nullptr;
    // A login the account may only read is refused like an unknown one, before anybody is asked.
    if (!item || !item->canEdit()) {
        throw WebSocketError(WebSocketErrorCode::invalidRequest);
    }
    AuthenticateForBrowserExtension authorisation(m_authorisation, user, item);
    auto authorising = authorisation.authenticate(false);
    co_await authorising;

    // Everything but the login and the title is kept as it is now.
    PasswordEditingComponent component = PasswordEditingComponent::fromVaultObject(*item);
    component.username = request.username;
    component.password = request.password;
    component.title = request.title;
    // The shown item changes once the vault accepted the change.
    const std::shared_ptr<VaultObject> copy = item->detachedCopy();
    NoVaultItemEvents noEvents;
    copy->update(*user, component, noEvents);
    QList<VaultUsage> usages = copy->usages();
    if (mergeInputFields(usages, request.inputFields)) {
        copy->setUsages(usages);
    }
    auto saving = manager->updateVaultObjects({ copy });
    co_await saving;
    auto reporting
        = QMEventLogger::logEvent(QMEventLogger::Event::password_update, user->id(), manager, eventClient, request.url);
    co_await reporting;
}

} // namespace quillmar
