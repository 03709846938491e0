#pragma once

#include <optional>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "platform/LocalWebSocket/LocalHttpRequestHead.h"
#include "platform/LocalWebSocket/VerifiedPeer.h"

namespace quillmar {

namespace platform {
class LocalWebSocketConnection;
} // namespace platform

// What `BridgeHTTPServer` asks of its owner. Held weakly: after the owner is gone every request
// passes and every text is dropped.
class BridgeHTTPServerHandler : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // None to let the request continue, or the HTTP status to refuse it with.
    virtual std::optional<int> verifyHeaders(const platform::LocalHttpRequestHead& request) = 0;
    // The program behind the connection, or none to drop it before the upgrade.
    virtual QCoro::Task<std::optional<platform::VerifiedPeer>> verifyPeer(platform::SocketEndpoints endpoints) = 0;
    virtual void onConnected(platform::LocalWebSocketConnection* session) = 0;
    virtual void didReceive(const QString& text, quint64 connectionId) = 0;
    virtual void onDisconnected(quint64 connectionId) = 0;
};

} // namespace quillmar
