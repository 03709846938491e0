#pragma once

#include <QObject>
#include <QString>

#include "safari-extension/Models/Websocket/QMWebsocketInterface.h"

class QTimer;
class QWebSocket;

namespace quillmar::safari {

// The connection over Qt's WebSocket client, with the origin the application accepts from the
// extension. The client has no handshake time-out of its own: an attempt still unopened after a
// minute is aborted.
class WSClientSocket : public QObject, public QMWebsocketInterface {
    Q_OBJECT

public:
    static constexpr QStringView Origin = u"ws://localhost:35734";
    static constexpr int RequestTimeoutMs = 60'000;

    WSClientSocket(const QString& host, const QString& port, QObject* parent = nullptr);
    ~WSClientSocket() override;

    void send(const QString& text) override;
    void disconnect(quint16 closeCode) override;

    bool isConnected() const { return m_isConnected; }

private:
    void connected();
    // A disconnect, an error or a cancellation: after the open the connection ends once; before it
    // the attempt failed. Each event has logged itself already: a disconnect that follows an error
    // shows as the event it is, though it ends nothing more.
    void ended(const QString& reason, int code);
    void textReceived(const QString& text);
    // What the upgrade settled, as a dictionary's text: the address and the subprotocol.
    QString handshakeDescription() const;

    QWebSocket* m_socket;
    QTimer* m_openTimeout;
    bool m_isConnected = false;
    bool m_opened = false;
    bool m_ended = false;
};

} // namespace quillmar::safari
