#pragma once

#include <QObject>
#include <QString>

#include "platform/LocalWebSocket/SocketEndpoints.h"
#include "platform/LocalWebSocket/VerifiedPeer.h"

namespace quillmar::platform {

// One upgraded WebSocket connection whose peer passed the server's checks. It lives until the
// connection ends: after `disconnected` it deletes itself, so holders keep a `QPointer`.
class LocalWebSocketConnection : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Unique among the connections of one process run; connections are told apart by it, never by a
    // peer port (two clients on 127.0.0.1 and ::1 may share one).
    virtual quint64 id() const = 0;
    virtual SocketEndpoints endpoints() const = 0;
    virtual VerifiedPeer peer() const = 0;
    virtual bool isOpen() const = 0;

    // Writes one text frame; nothing happens once the connection is closed.
    virtual void sendText(const QString& text) = 0;
    // Drops the TCP connection without a close frame.
    virtual void abort() = 0;

Q_SIGNALS:
    // A whole text message (binary frames are never reported).
    void textReceived(const QString& text);
    void disconnected();
};

} // namespace quillmar::platform
