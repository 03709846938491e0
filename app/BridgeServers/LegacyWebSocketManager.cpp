#include "app/BridgeServers/LegacyWebSocketManager.h"

#include <QJsonArray>
#include <QJsonObject>

#include "app/BridgeServers/BridgeNotifications.h"
#include "app/BridgeServers/WebSocketServer.h"
#include "app/LegacyBridge/LegacyLockAuthRequestHandler.h"
#include "app/LegacyBridge/LegacyWebSocketResponse.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/AppNotifications.h"
#include "core/Foundation/URLUtil.h"
#include "core/KeyDevices/KeyDeviceKeys.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

LegacyWebSocketManager::LegacyWebSocketManager(std::unique_ptr<WebSocketServer> server,
    std::unique_ptr<WebSocketServer> safariServer, std::shared_ptr<UserStore> userStore,
    std::shared_ptr<AppSettings> settings, NotificationCenter& center, QObject* parent)
    : QObject(parent)
    , m_server(std::move(server))
    , m_safariServer(std::move(safariServer))
    , m_userStore(std::move(userStore))
    , m_settings(std::move(settings))
{
    // A range change is announced twice, as extensions of this protocol have always been told.
    m_observations.push_back(center.observe(KeyDeviceKeys::keyRangeUpdated, this, [this](const Notification&) {
        broadcastPairedKeysAndOptions();
        broadcastPairedKeysAndOptions();
    }));
    m_observations.push_back(
        center.observe(BridgeNotifications::updateVaultObjects, this, [this](const Notification& notification) {
            if (const std::optional<QList<VaultObjectId>> ids
                = BridgeNotifications::changedIds(notification.userInfo)) {
                broadcastCredentialsUpdated(*ids);
            }
        }));
    m_observations.push_back(center.observe(
        KeyDeviceKeys::keyDetailUpdated, this, [this](const Notification&) { broadcastPairedKeysAndOptions(); }));
    m_observations.push_back(center.observe(AppNotifications::lockTimeoutReached.toString(), this,
        [this](const Notification&) { broadcastLockTimeoutReached(); }));
    // Each server retries on its own when its port is taken; one failing leaves the other serving.
    m_server->start();
    m_safariServer->start();
}

LegacyWebSocketManager::~LegacyWebSocketManager() = default;

void LegacyWebSocketManager::send(const LegacyWebSocketResponseProtocol& message)
{
    const std::optional<QString> text = message.messageText();
    if (!text) {
        return;
    }
    // Only connections whose holders passed the check again after the upgrade hear them.
    m_server->broadcastText(*text);
    m_safariServer->broadcastText(*text);
}

void LegacyWebSocketManager::broadcastPairedKeysAndOptions()
{
    if (!m_userStore) {
        return;
    }
    for (const auto& message : LegacyLockAuthRequestHandler::pairedKeysAndOptions(*m_userStore, m_settings.get())) {
        send(*message);
    }
}

QStringList LegacyWebSocketManager::changedSites(const UserStore& userStore, const QList<VaultObjectId>& credIds)
{
    QStringList sites;
    // A usage without one of its two addresses names the empty site, which goes out like any other: a
    // peer matches it only to a page that connected without an address, so no other page restarts.
    const auto add = [&sites](const QString& address) {
        const QString site = URLUtil::prettyDomainName(address);
        if (!sites.contains(site)) {
            sites.append(site);
        }
    };
    for (const std::shared_ptr<User>& user : userStore.users()) {
        const auto manager = std::dynamic_pointer_cast<VaultSessionManager>(user->sessionManager());
        const std::shared_ptr<VaultObjectStore> store = manager ? manager->vaultObjectStore() : nullptr;
        if (!store) {
            continue;
        }
        for (const std::shared_ptr<VaultObject>& item : store->getVaultObjects(credIds)) {
            for (const CredWeb& web : item->allCredWebs()) {
                add(web.url());
                add(web.navigateUrl());
            }
        }
    }
    return sites;
}

void LegacyWebSocketManager::broadcastCredentialsUpdated(const QList<VaultObjectId>& credIds)
{
    const QStringList sites = m_userStore ? changedSites(*m_userStore, credIds) : QStringList {};
    send(*LegacyWebSocketResponse::message(LegacyBroadcastCommand::credentialsUpdated,
        QJsonObject { { QStringLiteral("urls"), QJsonArray::fromStringList(sites) } }));
}

void LegacyWebSocketManager::broadcastLockTimeoutReached()
{
    send(LegacyWebSocketResponse(QJsonObject {
        { QStringLiteral("command"), rawValue(LegacyBroadcastCommand::lockTimeoutReached).toString() } }));
}

} // namespace quillmar
