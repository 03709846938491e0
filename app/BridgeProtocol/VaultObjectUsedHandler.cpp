#include "app/BridgeProtocol/VaultObjectUsedHandler.h"

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Analytics/QMEventLogger.h"
#include "core/Foundation/Clock.h"
#include "core/Vault/UsageHistoryApplication.h"
#include "core/Vault/UsageHistoryItem.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

VaultObjectUsedHandler::VaultObjectUsedHandler(
    std::shared_ptr<UserStore> userStore, std::shared_ptr<NetworkingClient> client, Clock& clock)
    : m_userStore(std::move(userStore))
    , m_client(std::move(client))
    , m_clock(clock)
{
}

QCoro::Task<std::optional<QByteArray>> VaultObjectUsedHandler::handle(QByteArray data)
{
    const QJsonObject request = BridgeCredentialRecords::payloadObject(data);
    const VaultObjectId credId(BridgeCredentialRecords::uuidField(request, QStringLiteral("credId")));
    const UserId userId(BridgeCredentialRecords::uuidField(request, QStringLiteral("userId")));
    const QString url = BridgeCredentialRecords::textField(request, QStringLiteral("url"));
    const QString browser = BridgeCredentialRecords::textField(request, QStringLiteral("browser"));

    const std::shared_ptr<User> user = m_userStore->getUser(userId);
    if (!user) {
        throw WebSocketError(WebSocketErrorCode::invalidUserId);
    }
    const std::shared_ptr<VaultSessionManager> manager = BridgeCredentialRecords::sessionManager(*user);
    const std::shared_ptr<VaultObjectStore> store = manager ? manager->vaultObjectStore() : nullptr;
    const std::shared_ptr<VaultObject> item = store ? store->vaultObject(credId) : nullptr;
    if (!item) {
        throw WebSocketError(WebSocketErrorCode::invalidRequest);
    }

    // The shown item changes once the vault accepted the change.
    const std::shared_ptr<VaultObject> copy = item->detachedCopy();
    copy->updateUsage(UsageHistoryItem(
        userId, UsageHistoryApplication(UsageHistoryApplication::Kind::browser, browser, url), m_clock.now()));
    auto saving = manager->updateVaultObjects({ copy });
    co_await saving;
    auto reporting = QMEventLogger::logEvent(QMEventLogger::Event::website_login, userId, manager, m_client, url);
    co_await reporting;
    co_return std::nullopt;
}

} // namespace quillmar
