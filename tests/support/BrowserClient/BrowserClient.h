#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class QWebSocket;

namespace quillmar::test {

class BrowserCrypto;

// A browser extension's end of the encrypted bridge, for tests and for trying the application by
// hand: one WebSocket connection, the key exchange, then sealed commands. Waits block in a local
// event loop (never longer than `timeoutMs`), so it serves a test and a small program alike.
class BrowserClient : public QObject {
    Q_OBJECT

public:
    // What one frame came back as: its envelope, and "data" opened when it was sealed.
    struct Reply {
        QJsonObject envelope;
        int status = 0;
        // The opened payload (for the exchange: the opened "users" array under "users").
        std::optional<QByteArray> data;
        QJsonObject json() const;
    };

    explicit BrowserClient(QString origin, QObject* parent = nullptr);
    ~BrowserClient() override;

    int timeoutMs = 10000;

    bool connectTo(quint16 port);
    bool isConnected() const;

    // Runs "app-auth-request" with a fresh key pair; on success the agreed key is kept and the reply's
    // "users" opened. `publicKey` replaces the point sent (to test a bad key); the nonce is random.
    std::optional<Reply> exchange(const QString& version, std::optional<QByteArray> publicKey = std::nullopt,
        std::optional<QString> senderId = std::nullopt);
    // Sends a command with `payload` sealed under the session key (none: no "data") and waits for the
    // frame answering it; none when nothing came within the time-out (the commands that answer nothing).
    std::optional<Reply> request(const QString& command, std::optional<QJsonObject> payload,
        std::optional<QString> senderId = QStringLiteral("client-1"));
    // Sends a text as it is and waits for the next frame.
    std::optional<Reply> sendRaw(const QString& text);

    // Frames that answered nothing of ours (broadcasts), opened when sealed.
    QList<Reply> takeBroadcasts();
    // Waits until a broadcast came (or the time-out) and reports whether one did.
    bool waitForBroadcast(int timeoutMs);

    const std::optional<QByteArray>& sessionKey() const { return m_sessionKey; }
    // The point the application sent in the last successful exchange.
    const QByteArray& applicationPublicKey() const { return m_applicationPublicKey; }

private:
    Reply decode(const QString& text) const;
    std::optional<QString> waitForFrame(const std::function<bool(const QJsonObject&)>& matches, int timeoutMs);

    QString m_origin;
    std::unique_ptr<QWebSocket> m_socket;
    QList<QString> m_incoming;
    QList<Reply> m_broadcasts;
    std::optional<QByteArray> m_sessionKey;
    QByteArray m_applicationPublicKey;
    int m_nextSender = 1;
};

} // namespace quillmar::test
