#include "app/BridgeServers/WebSocketManager.h"

#include <optional>

#include "app/BridgeProtocol/CredentialsUpdatedBroadcast.h"
#include "app/BridgeProtocol/UserStatusBroadcast.h"
#include "app/BridgeServers/BridgeNotifications.h"
#include "app/BridgeServers/WebSocketServer.h"
#include "base/QMLogger.h"
#include "core/Account/AccountNotifications.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/DetachedTask.h"
#include "core/KeyDevices/KeyDeviceKeys.h"

namespace quillmar {

namespace websocketmanager {

// A free coroutine, so that nothing it needs lives in the builder that started it.
QCoro::Task<std::shared_ptr<WebSocketBroadcastProtocol>> buildFromLoadedVaults(
    std::shared_ptr<UserStore> userStore, QStringList credIds)
{
    auto building
        = CredentialsUpdatedBroadcast::make(userStore, credIds, CredentialsUpdatedBroadcast::itemsOfLoadedVaults());
    CredentialsUpdatedBroadcast broadcast = co_await building;
    co_return std::make_shared<CredentialsUpdatedBroadcast>(std::move(broadcast));
}

} // namespace websocketmanager

WebSocketManager::CredentialsBroadcastBuilder WebSocketManager::credentialsFromLoadedVaults(
    std::shared_ptr<UserStore> userStore)
{
    return [userStore](
               QStringList credIds) { return websocketmanager::buildFromLoadedVaults(userStore, std::move(credIds)); };
}

WebSocketManager::WebSocketManager(std::unique_ptr<WebSocketServer> server, std::shared_ptr<UserStore> userStore,
    NotificationCenter& center, CredentialsBroadcastBuilder credentialsBuilder, QObject* parent)
    : QObject(parent)
    , m_server(std::move(server))
    , m_userStore(std::move(userStore))
    , m_credentialsBuilder(std::move(credentialsBuilder))
{
    const auto userStatus = [this](const Notification&) { broadcastUserStatus(); };
    m_observations.push_back(center.observe(KeyDeviceKeys::keyRangeUpdated, this, userStatus));
    m_observations.push_back(
        center.observe(BridgeNotifications::updateVaultObjects, this, [this](const Notification& notification) {
            const std::optional<QList<VaultObjectId>> ids = BridgeNotifications::changedIds(notification.userInfo);
            if (!ids) {
                return;
            }
            QStringList texts;
            for (const VaultObjectId& id : *ids) {
                texts.append(id.rawValue().uuidString());
            }
            runDetached(broadcastCredentialsUpdated(texts), QMLogger::websocket(),
                QStringLiteral("Broadcasting credentials-updated"));
        }));
    m_server->start();
    m_observations.push_back(center.observe(AccountNotifications::userIsAuthenticated.toString(), this, userStatus));
    m_observations.push_back(center.observe(AccountNotifications::userIsLocked.toString(), this, userStatus));
}

WebSocketManager::~WebSocketManager() = default;

void WebSocketManager::broadcastUserStatus()
{
    if (!m_userStore) {
        return;
    }
    m_server->broadcast(UserStatusBroadcast::makeVaultUsers(*m_userStore));
}

QCoro::Task<> WebSocketManager::broadcastCredentialsUpdated(QStringList credIds)
{
    if (!m_credentialsBuilder) {
        co_return;
    }
    const QPointer<WebSocketManager> self(this);
    auto building = m_credentialsBuilder(std::move(credIds));
    const std::shared_ptr<WebSocketBroadcastProtocol> broadcast = co_await building;
    if (self && broadcast) {
        m_server->broadcast(*broadcast);
    }
}

} // namespace quillmar
