#pragma once

#include <memory>
#include <vector>

#include <QList>
#include <QObject>
#include <QStringList>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/NotificationCenter.h"

namespace quillmar {

class AppSettings;
class LegacyWebSocketResponseProtocol;
class UserStore;
class WebSocketServer;

// Owns the two servers of the plain protocol, 35627 for the older extensions and 35734 for the
// Safari extension's host, starts both, and pushes to every connection of both whose holders passed
// their check after the upgrade (`WebSocketServer::broadcastText`): the paired keys and the options
// when keys change (twice after a range change, once after a key's details change),
// "credentials-updated" with the sites of changed items, and "lock-timeout-reached".
class LegacyWebSocketManager : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 Port = 35627;
    static constexpr quint16 SafariPort = 35734;

    LegacyWebSocketManager(std::unique_ptr<WebSocketServer> server, std::unique_ptr<WebSocketServer> safariServer,
        std::shared_ptr<UserStore> userStore, std::shared_ptr<AppSettings> settings, NotificationCenter& center,
        QObject* parent = nullptr);
    ~LegacyWebSocketManager() override;

    void broadcastPairedKeysAndOptions();
    void broadcastCredentialsUpdated(const QList<VaultObjectId>& credIds);
    void broadcastLockTimeoutReached();

    // The site names of the web usages of the changed items that the accounts' loaded vaults hold,
    // each once, in the order found.
    static QStringList changedSites(const UserStore& userStore, const QList<VaultObjectId>& credIds);

    WebSocketServer& server() { return *m_server; }
    WebSocketServer& safariServer() { return *m_safariServer; }

private:
    void send(const LegacyWebSocketResponseProtocol& message);

    std::unique_ptr<WebSocketServer> m_server;
    std::unique_ptr<WebSocketServer> m_safariServer;
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<AppSettings> m_settings;
    std::vector<ObservationToken> m_observations;
};

} // namespace quillmar
