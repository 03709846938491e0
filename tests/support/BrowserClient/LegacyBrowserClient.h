#pragma once

#include <memory>
#include <optional>

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class QWebSocket;

namespace quillmar::test {

// An older extension's end of the plain bridge (ports 35627 and 35734), for tests and for trying the
// application by hand: one WebSocket connection, plain JSON frames out, every frame in kept in order.
// Waits block in a local event loop, never longer than `timeoutMs`.
class LegacyBrowserClient : public QObject {
    Q_OBJECT

public:
    explicit LegacyBrowserClient(QString origin, QObject* parent = nullptr);
    ~LegacyBrowserClient() override;

    int timeoutMs = 10000;

    bool connectTo(quint16 port);
    bool isConnected() const;

    void sendRaw(const QString& text);
    // {"command": command, "data": data} (no "data" when none).
    void send(const QString& command, const std::optional<QJsonValue>& data = std::nullopt);
    // "lock-auth-request" with a fresh 32-hex-digit nonce.
    void lockAuth(const QString& version);

    // The next `count` frames, waiting for them; fewer when the time-out came first.
    QList<QJsonObject> receive(int count);
    // Waits for the next frame that names `command`; the frames before it are kept for `receive`.
    std::optional<QJsonObject> waitForCommand(const QString& command);

private:
    bool waitForFrames(int count);

    QString m_origin;
    std::unique_ptr<QWebSocket> m_socket;
    QList<QJsonObject> m_incoming;
};

} // namespace quillmar::test
