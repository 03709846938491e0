#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "safari-extension/Models/QMLink.h"
#include "safari-extension/Models/Websocket/QMWebsocketInterface.h"

namespace quillmar {
class Clock;
class RandomSource;
class Timer;
namespace platform {
class SettingsStore;
}
} // namespace quillmar

namespace quillmar::safari {

class QMAPI;
class QMBackground;
class QMStorage;

// The extension's one connection to the application: it tries until the application answers, proves
// through the web service that the answering program is the application, and then carries requests,
// one awaiting its reply at a time. Until that proof every other request waits and everything the
// peer pushes, but its refusals of the handshake, is dropped. Commands pushed by the application fill
// the accounts and paired-key data kept here.
class QMWebsocketWrapper : public QObject, public QMLink {
    Q_OBJECT

public:
    using SocketFactory
        = std::function<std::unique_ptr<QMWebsocketInterface>(const QString& host, const QString& port)>;

    static constexpr QStringView DefaultPort = u"35734";
    static constexpr QStringView Host = u"ws://localhost";
    static constexpr QStringView MinimumAppVersion = u"2.6";
    // How long the web service may take to confirm a nonce before the connection is given up.
    static constexpr int CheckNonceTimeoutMs = 60'000;
    // The least time between two connection attempts, whatever the timings say.
    static constexpr int MinimumAttemptGapMs = 1'000;
    // The application's status for a command it does not know.
    static constexpr qint64 UnknownCommandStatus = -61;

    struct QueuedMessage {
        QJsonValue message;
        ReplyCallback callback;
    };
    // Saves cut off by a lost connection, sent again once the next connection is proven.
    struct ResendManager {
        const QStringList whitelist;
        QList<QueuedMessage> queue;
    };

    struct Environment {
        Clock& clock;
        QMStorage& storage;
        // The extension's own suite ("nativeAppInstalled").
        platform::SettingsStore& extensionDefaults;
        QMAPI& api;
        RandomSource& random;
        SocketFactory socketFactory;
        // Where the popover's status message goes.
        std::function<void(const QJsonValue&)> popup;
        // The extension's version, sent with the handshake.
        QString version;
        QString port = DefaultPort.toString();
        // Between connection attempts, in milliseconds.
        qint64 connectionInterval = 2000;
    };

    explicit QMWebsocketWrapper(Environment environment, QObject* parent = nullptr);
    ~QMWebsocketWrapper() override;

    // A socket over Qt's WebSocket client.
    static SocketFactory clientSockets();

    void setup(QMBackground* background);

    QJsonObject accountsJSON() const override;
    QJsonObject accountsInRangeJSON() const override;
    bool authenticated() const override { return m_authenticated; }
    QString initString() const override;
    QJsonArray pairedQuillmarsData() const override { return m_pairedQuillmarsData; }

    void processRequest(const QString& command, const QJsonValue& data);
    // Restarts the pages of the listed URLs (all pages without a list), secure data reset unless
    // `data` says otherwise.
    void refreshPageContent(const std::optional<QJsonValue>& data);

    void send(const QJsonValue& message, ReplyCallback callback) override;
    void sendPopupMessage(const QJsonValue& message) override;
    // The message when it answers the outstanding request; nothing when it was a command.
    std::optional<QJsonValue> receive(const QJsonValue& message);

    void startConnection();
    void connect(std::function<void()> onOpen);
    void sendLockAuthRequest();
    void sendNextQueuedMessage();

    const ResendManager& resend() const { return m_resend; }
    const QList<QueuedMessage>& queuedMessages() const { return m_queuedMessages; }
    bool messageExecuting() const { return m_outstanding.has_value(); }
    bool refreshContent() const { return m_refreshContent; }
    bool isConnecting() const { return m_createWebsocketConnectionInterval != nullptr; }

private:
    void onOpen();
    void onClose(const QJsonValue& event);
    void showConnectionError();
    void messageReceived(const QJsonValue& message);
    void handleLockAuthResponse(const QJsonValue& reply, const QString& nonce);
    std::optional<QJsonObject> checkAppVersion(const QJsonValue& version) const;
    void handleCheckNonceResult(bool success, int status);
    void didAuthenticate();
    void lockAuthFailed(const QJsonValue& message);
    void write(const QJsonValue& message);
    // Answers the waiting requests of a lost connection, or keeps the saves among them for the next.
    void settleWaitingRequests();
    void stopCheckNonceTimer();
    static QString commandOf(const QJsonValue& message);

    Environment m_env;
    ResendManager m_resend;
    bool m_authenticated = false;
    QHash<QString, QJsonValue> m_accounts;
    QHash<QString, QJsonValue> m_accountsInRange;
    QJsonArray m_pairedQuillmarsData;
    bool m_refreshContent = true;
    std::unique_ptr<QMWebsocketInterface> m_ws;
    // The adapter last dropped, kept until the next is dropped: it may be the one calling.
    std::unique_ptr<QMWebsocketInterface> m_retired;
    QPointer<QMBackground> m_background;
    Timer* m_createWebsocketConnectionInterval = nullptr;
    Timer* m_checkNonceTimer = nullptr;
    std::optional<QueuedMessage> m_outstanding;
    QList<QueuedMessage> m_queuedMessages;
    // Counts the connections, so that an answer meant for an earlier one is recognised.
    quint64 m_connection = 0;
    bool m_attemptPending = false;
    std::optional<QDateTime> m_lastAttempt;
};

} // namespace quillmar::safari
