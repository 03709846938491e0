#pragma once

#include <QStringList>

#include "platform/LocalWebSocket/LocalWebSocketConnection.h"

namespace quillmar::platform {

// A scripted connection: tests play the client with `receive` and `closeByPeer` and read what the
// server wrote from `sentTexts`.
class MemoryLocalWebSocketConnection final : public LocalWebSocketConnection {
    Q_OBJECT

public:
    MemoryLocalWebSocketConnection(quint64 id, SocketEndpoints endpoints, VerifiedPeer peer, QObject* parent = nullptr);

    quint64 id() const override { return m_id; }
    SocketEndpoints endpoints() const override { return m_endpoints; }
    VerifiedPeer peer() const override { return m_peer; }
    bool isOpen() const override { return m_open; }
    void sendText(const QString& text) override;
    void abort() override;

    const QStringList& sentTexts() const { return m_sent; }
    bool wasAborted() const { return m_aborted; }

    // The client sends one text message.
    void receive(const QString& text);
    // The client goes away; the connection reports it and deletes itself.
    void closeByPeer();

private:
    quint64 m_id;
    SocketEndpoints m_endpoints;
    VerifiedPeer m_peer;
    QStringList m_sent;
    bool m_open = true;
    bool m_aborted = false;
};

} // namespace quillmar::platform
