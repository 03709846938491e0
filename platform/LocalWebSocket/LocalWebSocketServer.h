#pragma once

#include <functional>
#include <optional>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "platform/LocalWebSocket/LocalHttpRequestHead.h"
#include "platform/LocalWebSocket/SocketEndpoints.h"
#include "platform/LocalWebSocket/VerifiedPeer.h"

namespace quillmar::platform {

class LocalWebSocketConnection;

// A WebSocket server for programs on this computer only. It listens on the loopback addresses, reads
// each request head without consuming it, lets the request filter refuse it with an HTTP status,
// answers any path but "/" with 404, runs the peer check, and only then performs the upgrade: nothing
// of an unverified peer is read past its head, and a refused peer sees the connection drop without a
// close frame. Messages and frames are limited to `MessageLimit`; a larger one closes the connection
// with 1009. Binary frames are ignored.
class LocalWebSocketServer : public QObject {
    Q_OBJECT

public:
    // An HTTP status to refuse the request with, or none to let it continue.
    using RequestFilter = std::function<std::optional<int>(const LocalHttpRequestHead&)>;
    // The program behind the connection, or none to drop it.
    using PeerCheck = std::function<QCoro::Task<std::optional<VerifiedPeer>>(SocketEndpoints)>;

    static constexpr qsizetype HeadLimit = 8 * 1024;
    static constexpr int HeadTimeoutMs = 5000;
    static constexpr quint64 MessageLimit = 1024 * 1024;

    using QObject::QObject;

    virtual void setRequestFilter(RequestFilter filter) = 0;
    virtual void setPeerCheck(PeerCheck check) = 0;

    // Listens on 127.0.0.1 (and ::1 where the host has it) at `port`; throws `LocalWebSocketError`
    // when 127.0.0.1 cannot be bound. A failed ::1 bind is logged once and not retried.
    virtual void listen(quint16 port) = 0;
    virtual bool isListening() const = 0;

    // Connections whose head or peer check is still running, and upgraded connections still open.
    virtual int pendingCount() const = 0;
    virtual int openCount() const = 0;

Q_SIGNALS:
    void connected(quillmar::platform::LocalWebSocketConnection* connection);
};

} // namespace quillmar::platform
