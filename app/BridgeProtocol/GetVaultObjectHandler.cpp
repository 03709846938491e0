#include "app/BridgeProtocol/GetVaultObjectHandler.h"

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

GetVaultObjectHandler::GetVaultObjectHandler(
    std::shared_ptr<UserStore> userStore, AuthenticateForBrowserExtension::Services authorisation)
    : m_userStore(std::move(userStore))
    , m_authorisation(std::move(authorisation))
{
}

QCoro::Task<std::optional<QByteArray>> GetVaultObjectHandler::handle(QByteArray data)
{
    const QJsonObject request = BridgeCredentialRecords::payloadObject(data);
    const VaultObjectId credId(BridgeCredentialRecords::uuidField(request, QStringLiteral("credId")));
    const std::optional<LowercaseUUID> userId
        = BridgeCredentialRecords::optionalUuidField(request, QStringLiteral("userId"));

    const std::shared_ptr<User> user = userId ? m_userStore->getUser(UserId(*userId)) : m_userStore->activeUser();
    if (!user) {
        throw WebSocketError(WebSocketErrorCode::invalidUserId);
    }
    const std::shared_ptr<VaultSessionManager> manager = BridgeCredentialRecords::sessionManager(*user);
    const std::shared_ptr<VaultObjectStore> store = manager ? manager->vaultObjectStore() : nullptr;
    if (!store) {
        throw WebSocketError(WebSocketErrorCode::invalidRequest);
    }
    const std::shared_ptr<VaultObject> item = store->vaultObject(credId);
    if (!item) {
        throw WebSocketError(WebSocketErrorCode::invalidRequest);
    }

    AuthenticateForBrowserExtension authorisation(m_authorisation, user, item);
    auto authorising = authorisation.authenticate(false);
    co_await authorising;

    co_return BridgeCredentialRecords::encoded(
        QJsonObject { { QStringLiteral("credential"), BridgeCredentialRecords::credentialRecord(*item, user->id()) } });
}

} // namespace quillmar
