#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "core/Foundation/NotificationCenter.h"

namespace quillmar {

class UserStore;
class WebSocketBroadcastProtocol;
class WebSocketServer;

// Owns the server of the encrypted bridge (port 35727) and pushes broadcasts to the extensions that
// hold a session key when accounts, keys or vault items change: "user-status" after an account is
// unlocked or locked and after a key's range changes, "credentials-updated" when items change.
class WebSocketManager : public QObject {
    Q_OBJECT

public:
    // Builds "credentials-updated" for the changed item ids; none sends nothing.
    using CredentialsBroadcastBuilder
        = std::function<QCoro::Task<std::shared_ptr<WebSocketBroadcastProtocol>>(QStringList)>;

    static constexpr quint16 Port = 35727;

    // "credentials-updated" from what the accounts' loaded vaults hold (the application's builder).
    static CredentialsBroadcastBuilder credentialsFromLoadedVaults(std::shared_ptr<UserStore> userStore);

    // Starts the server and begins observing `center`.
    WebSocketManager(std::unique_ptr<WebSocketServer> server, std::shared_ptr<UserStore> userStore,
        NotificationCenter& center, CredentialsBroadcastBuilder credentialsBuilder = {}, QObject* parent = nullptr);
    ~WebSocketManager() override;

    void broadcastUserStatus();
    QCoro::Task<> broadcastCredentialsUpdated(QStringList credIds);

    WebSocketServer& server() { return *m_server; }

private:
    std::unique_ptr<WebSocketServer> m_server;
    std::shared_ptr<UserStore> m_userStore;
    CredentialsBroadcastBuilder m_credentialsBuilder;
    std::vector<ObservationToken> m_observations;
};

} // namespace quillmar
