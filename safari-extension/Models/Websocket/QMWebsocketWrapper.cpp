#include "safari-extension/Models/Websocket/QMWebsocketWrapper.h"

#include <QJsonDocument>

#include "base/QMLogger.h"
#include "core/Crypto/SecureRandom.h"
#include "core/Foundation/Clock.h"
#include "platform/Settings/SettingsStore.h"
#include "safari-extension/Models/ExtensionSettingsKeys.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/MessageHandler/VersionCheck.h"
#include "safari-extension/Models/QMAPI.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMStorage.h"
#include "safari-extension/Models/Websocket/LinkWire.h"
#include "safari-extension/Models/Websocket/WSClientSocket.h"

namespace quillmar::safari {

namespace {

const QMLogger& linkLog()
{
    return QMLogger::websocket();
}

QString linkKey(QStringView name)
{
    return name.toString();
}

QJsonObject linkPopup(QStringView command, const QJsonValue& data)
{
    return { { linkKey(LinkWire::Command), command.toString() }, { linkKey(LinkWire::Data), data } };
}

QJsonObject failureReply(const QString& command)
{
    return { { linkKey(LinkWire::Status), -1 }, { linkKey(LinkWire::Command), command },
        { linkKey(LinkWire::Data), QJsonObject { { linkKey(LinkWire::Status), -1 } } } };
}

} // namespace

QMWebsocketWrapper::QMWebsocketWrapper(Environment environment, QObject* parent)
    : QObject(parent)
    , m_env(std::move(environment))
    , m_resend { { linkKey(LinkWire::SaveVaultObjectP1), linkKey(LinkWire::SaveVaultObjectP2) }, {} }
{
}

QMWebsocketWrapper::~QMWebsocketWrapper() = default;

QMWebsocketWrapper::SocketFactory QMWebsocketWrapper::clientSockets()
{
    return [](const QString& host, const QString& port) { return std::make_unique<WSClientSocket>(host, port); };
}

QString QMWebsocketWrapper::commandOf(const QJsonValue& message)
{
    return JSONValue::textValue(JSONValue::member(message, linkKey(LinkWire::Command)));
}

void QMWebsocketWrapper::setup(QMBackground* background)
{
    linkLog().debug(u"setup(background:)");
    m_background = background;
    startConnection();
}

QJsonObject QMWebsocketWrapper::accountsJSON() const
{
    QJsonObject object;
    for (auto it = m_accounts.cbegin(); it != m_accounts.cend(); ++it) {
        object.insert(it.key(), it.value());
    }
    return object;
}

QJsonObject QMWebsocketWrapper::accountsInRangeJSON() const
{
    QJsonObject object;
    for (auto it = m_accountsInRange.cbegin(); it != m_accountsInRange.cend(); ++it) {
        object.insert(it.key(), it.value());
    }
    return object;
}

QString QMWebsocketWrapper::initString() const
{
    return LinkWire::Connecting.toString();
}

void QMWebsocketWrapper::sendPopupMessage(const QJsonValue& message)
{
    // The state shows; its data can name the paired keys' accounts, so it stays private.
    linkLog().debug(u"Popup message: %{public}@ data: %{private}@",
        { commandOf(message), JSONValue::redactedText(JSONValue::member(message, linkKey(LinkWire::Data))) });
    if (m_env.popup) {
        m_env.popup(message);
    }
}

void QMWebsocketWrapper::startConnection()
{
    linkLog().debug(u"startConnection()");
    if (m_createWebsocketConnectionInterval) {
        return;
    }
    m_accounts.clear();
    m_accountsInRange.clear();
    m_pairedQuillmarsData = QJsonArray();
    m_refreshContent = true;
    m_outstanding.reset();
    m_queuedMessages.clear();

    sendPopupMessage(linkPopup(LinkWire::WsInitializing, LinkWire::Connecting.toString()));
    m_createWebsocketConnectionInterval = m_env.clock.createTimer(this);
    QObject::connect(
        m_createWebsocketConnectionInterval, &Timer::timeout, this, [this] { connect([this] { onOpen(); }); });
    m_createWebsocketConnectionInterval->start(std::chrono::milliseconds(m_env.connectionInterval));
}

void QMWebsocketWrapper::connect(std::function<void()> openHandler)
{
    // One attempt at a time: a refused connection reports itself, an unanswered one is aborted by its
    // socket after its time-out.
    if (m_attemptPending) {
        return;
    }
    const QDateTime now = m_env.clock.now();
    if (m_lastAttempt && m_lastAttempt->msecsTo(now) < MinimumAttemptGapMs) {
        return;
    }
    m_lastAttempt = now;
    linkLog().debug(u"Connect to  localhost : %{public}@", { m_env.port });
    if (m_ws) {
        m_ws->onClose = nullptr;
        m_ws->onAttemptFailed = nullptr;
        m_ws->onMessage = nullptr;
        m_ws->onOpen = nullptr;
        m_ws->disconnect(1000);
        m_retired = std::move(m_ws);
    }
    m_attemptPending = true;
    m_ws = m_env.socketFactory(Host.toString(), m_env.port);
    linkLog().debug(u"Created websocket: %{public}@ : %{public}@", { Host.toString(), m_env.port });
    m_ws->onOpen = [this, openHandler = std::move(openHandler)] {
        m_attemptPending = false;
        openHandler();
    };
    m_ws->onMessage = [this](const QJsonValue& message) -> std::optional<QJsonValue> {
        messageReceived(message);
        return std::nullopt;
    };
    m_ws->onClose = [this](const QJsonValue& event) { onClose(event); };
    m_ws->onAttemptFailed = [this] { m_attemptPending = false; };
}

void QMWebsocketWrapper::onOpen()
{
    linkLog().debug(u"WS OPEN:  %{public}@",
        { m_createWebsocketConnectionInterval ? QStringLiteral("attempts every %1 ms").arg(m_env.connectionInterval)
                                              : QStringLiteral("nil") });
    if (!m_createWebsocketConnectionInterval) {
        return;
    }
    m_createWebsocketConnectionInterval->stop();
    m_createWebsocketConnectionInterval->deleteLater();
    m_createWebsocketConnectionInterval = nullptr;
    ++m_connection;
    m_authenticated = false;

    if (m_background) {
        m_background->setWebsocketAvailable(true);
    }
    m_env.storage.isNativeAppInstalled = true;
    m_env.extensionDefaults.setValue(ExtensionSettingsKeys::nativeAppInstalled, true);
    sendLockAuthRequest();
}

void QMWebsocketWrapper::onClose(const QJsonValue& event)
{
    linkLog().debug(u"ws closed, event:  + %{public}@", { JSONValue::redactedText(event) });
    ++m_connection;
    m_authenticated = false;
    stopCheckNonceTimer();
    settleWaitingRequests();
    showConnectionError();
}

void QMWebsocketWrapper::settleWaitingRequests()
{
    QList<QueuedMessage> waiting;
    if (m_outstanding) {
        const QString command = commandOf(m_outstanding->message);
        if (command == LinkWire::SaveVaultObjectP1) {
            m_resend.queue.append(*m_outstanding);
        } else if (command != LinkWire::LockAuthRequest) {
            waiting.append(*m_outstanding);
        }
        m_outstanding.reset();
    }
    for (const QueuedMessage& queued : std::as_const(m_queuedMessages)) {
        if (m_resend.whitelist.contains(commandOf(queued.message))) {
            m_resend.queue.append(queued);
        } else {
            waiting.append(queued);
        }
    }
    m_queuedMessages.clear();
    for (const QueuedMessage& request : std::as_const(waiting)) {
        if (request.callback) {
            request.callback(failureReply(commandOf(request.message)));
        }
    }
}

void QMWebsocketWrapper::showConnectionError()
{
    if (m_background) {
        m_background->setWebsocketAvailable(false);
    }
    sendPopupMessage(linkPopup(LinkWire::WsError, QJsonObject { { linkKey(LinkWire::NativeAppInstalled), true } }));
    startConnection();
}

void QMWebsocketWrapper::sendLockAuthRequest()
{
    sendPopupMessage(linkPopup(LinkWire::WsInitializing, LinkWire::Authenticating.toString()));
    QByteArray bytes;
    try {
        bytes = m_env.random.bytes(16);
    } catch (const std::exception& error) {
        linkLog().error(u"No random bytes for the nonce: %{public}@", { QString::fromUtf8(error.what()) });
        return;
    }
    const QString nonce = QString::fromLatin1(bytes.toHex());
    const QJsonObject message { { linkKey(LinkWire::Command), linkKey(LinkWire::LockAuthRequest) },
        { linkKey(LinkWire::Data),
            QJsonObject { { linkKey(LinkWire::Nonce), nonce }, { linkKey(LinkWire::Version), m_env.version } } } };
    const quint64 connection = m_connection;
    send(message, [this, nonce, connection](const QJsonValue& reply) {
        if (connection == m_connection) {
            handleLockAuthResponse(reply, nonce);
        }
    });
}

std::optional<QJsonObject> QMWebsocketWrapper::checkAppVersion(const QJsonValue& version) const
{
    if (!version.isString()) {
        return linkPopup(LinkWire::GenericError,
            QJsonObject { { linkKey(LinkWire::Title), QStringLiteral("Authentication Error") },
                { linkKey(LinkWire::Subtitle), QStringLiteral("Unknown response") } });
    }
    if (versionAtLeast(MinimumAppVersion.toString(), version.toString())) {
        return std::nullopt;
    }
    return linkPopup(LinkWire::WsUpdate, QJsonObject { { linkKey(LinkWire::App), true } });
}

void QMWebsocketWrapper::handleLockAuthResponse(const QJsonValue& reply, const QString& nonce)
{
    const QJsonValue data = JSONValue::member(reply, linkKey(LinkWire::Data));
    const qint64 status = JSONValue::integerValue(JSONValue::member(data, linkKey(LinkWire::Status)));
    linkLog().debug(u"lock-auth-request answered, status %{public}d", { int(status) });
    // The application's refusal (no paired key, no nonce registered) is shown with its status.
    if (JSONValue::member(reply, linkKey(LinkWire::Command)).isString() || status != 0) {
        lockAuthFailed(linkPopup(LinkWire::WsAuthError, status));
        return;
    }
    if (const std::optional<QJsonObject> failure
        = checkAppVersion(JSONValue::member(data, linkKey(LinkWire::Version)))) {
        linkLog().error(u"lock-auth-request failed: %{public}@", { JSONValue::redactedText(*failure) });
        sendPopupMessage(*failure);
        return;
    }

    const quint64 connection = m_connection;
    m_checkNonceTimer = m_env.clock.createTimer(this);
    m_checkNonceTimer->setSingleShot(true);
    QObject::connect(m_checkNonceTimer, &Timer::timeout, this, [this, connection] {
        if (connection != m_connection || !m_ws) {
            return;
        }
        linkLog().error(u"check-nonce unanswered: closing the connection");
        m_ws->onClose = nullptr;
        m_ws->disconnect(1000);
        onClose(QJsonObject {
            { linkKey(u"reason"), QStringLiteral("check-nonce unanswered") }, { linkKey(u"code"), 1000 } });
    });
    m_checkNonceTimer->start(std::chrono::milliseconds(CheckNonceTimeoutMs));

    m_env.api.askAPI(linkKey(LinkWire::CheckNonce), QJsonObject { { linkKey(LinkWire::Nonce), nonce } },
        [self = QPointer(this), connection](bool success, int answered) {
            // An answer for a connection that has since closed proves nothing about the current one.
            if (self && connection == self->m_connection) {
                self->stopCheckNonceTimer();
                self->handleCheckNonceResult(success, answered);
            }
        });
}

void QMWebsocketWrapper::stopCheckNonceTimer()
{
    if (m_checkNonceTimer) {
        m_checkNonceTimer->stop();
        m_checkNonceTimer->deleteLater();
        m_checkNonceTimer = nullptr;
    }
}

void QMWebsocketWrapper::handleCheckNonceResult(bool success, int status)
{
    if (success) {
        didAuthenticate();
        return;
    }
    lockAuthFailed(linkPopup(LinkWire::WsAuthError, status));
}

void QMWebsocketWrapper::lockAuthFailed(const QJsonValue& message)
{
    linkLog().error(u"lock-auth-request failed: %{public}@", { JSONValue::redactedText(message) });
    m_authenticated = false;
    sendPopupMessage(message);
}

void QMWebsocketWrapper::didAuthenticate()
{
    m_authenticated = true;
    sendPopupMessage(linkPopup(LinkWire::WsInitializing, LinkWire::WaitingForData.toString()));
    send(QJsonObject { { linkKey(LinkWire::Command), linkKey(LinkWire::RequestPairedKeys) } }, nullptr);
    if (!m_resend.queue.isEmpty()) {
        // The waiting requests carry vault items: they are named by their commands only.
        QStringList commands;
        for (const QueuedMessage& queued : std::as_const(m_resend.queue)) {
            commands.append(commandOf(queued.message));
        }
        linkLog().debug(u"Resending data after connection cut: %{public}@", { commands.join(u", ") });
        m_queuedMessages = m_resend.queue + m_queuedMessages;
        m_resend.queue.clear();
    }
    sendNextQueuedMessage();
}

void QMWebsocketWrapper::write(const QJsonValue& message)
{
    if (m_ws) {
        m_ws->send(JSONValue::prettyText(message).value_or(QString()));
    }
}

void QMWebsocketWrapper::send(const QJsonValue& message, ReplyCallback callback)
{
    const QString command = commandOf(message);
    linkLog().debug(u"Sending:  %{public}@", { command });
    // Until the application is proven only the handshake goes out; the rest waits for the proof.
    const bool mayWrite = m_ws && (m_authenticated || command == LinkWire::LockAuthRequest);
    if (!mayWrite || (callback && m_outstanding)) {
        linkLog().debug(u"Adding  %{public}@ to queuedMessages", { command });
        m_queuedMessages.append({ message, std::move(callback) });
        return;
    }
    if (callback) {
        m_outstanding = QueuedMessage { message, std::move(callback) };
    }
    write(message);
}

void QMWebsocketWrapper::sendNextQueuedMessage()
{
    while (m_authenticated && m_ws && !m_outstanding && !m_queuedMessages.isEmpty()) {
        QueuedMessage next = m_queuedMessages.takeFirst();
        send(next.message, std::move(next.callback));
    }
}

std::optional<QJsonValue> QMWebsocketWrapper::receive(const QJsonValue& message)
{
    const QJsonValue command = JSONValue::member(message, linkKey(LinkWire::Command));
    if (message.isObject() && !command.isUndefined()) {
        // The application's error reply names the request it answers and carries a status.
        const bool answersOutstanding = m_outstanding && message.toObject().contains(linkKey(LinkWire::Status))
            && JSONValue::textValue(command) == commandOf(m_outstanding->message);
        if (!answersOutstanding) {
            // A command's data names accounts and pages: private in the stored log.
            linkLog().debug(u"Received command\n %{public}@ %{private}@",
                { JSONValue::textValue(command), JSONValue::redactedText(message) });
            processRequest(JSONValue::textValue(command), JSONValue::member(message, linkKey(LinkWire::Data)));
            return std::nullopt;
        }
    }
    linkLog().debug(u"Received response\n  %{private}@", { JSONValue::redactedText(message) });
    return message;
}

void QMWebsocketWrapper::messageReceived(const QJsonValue& message)
{
    const std::optional<QJsonValue> reply = receive(message);
    if (!reply) {
        return;
    }
    if (!m_outstanding) {
        linkLog().debug(u"A reply arrived with no request waiting for one");
        return;
    }
    const QueuedMessage answered = *m_outstanding;
    m_outstanding.reset();
    // The next request goes out before this one's answer is handled.
    sendNextQueuedMessage();
    // An application that does not know the command has nothing to say to the one who asked: the
    // answer only frees the wire.
    const qint64 status = JSONValue::integerValue(
        JSONValue::member(JSONValue::member(*reply, linkKey(LinkWire::Data)), linkKey(LinkWire::Status)));
    if (status == UnknownCommandStatus) {
        linkLog().info(u"%{public}@ is unknown to the application", { commandOf(answered.message) });
        return;
    }
    if (answered.callback) {
        answered.callback(*reply);
    }
}

void QMWebsocketWrapper::processRequest(const QString& command, const QJsonValue& data)
{
    // The data names accounts and pages: private in the stored log.
    linkLog().debug(u"processRequest: %{public}@ data: %{private}@", { command, JSONValue::redactedText(data) });
    const bool refusal = command == LinkWire::UpdateExtension || command == LinkWire::LockAuthResponse;
    if (!m_authenticated && !refusal) {
        linkLog().info(u"Dropped %{public}@ from an application not yet confirmed", { command });
        return;
    }

    if (command == LinkWire::UpdatePairedKeys) {
        linkLog().debug(u"AccountsInRange: %{private}@", { JSONValue::redactedText(accountsInRangeJSON()) });
        const QList<QString> before = m_accountsInRange.keys();
        m_accounts.clear();
        m_accountsInRange.clear();
        m_pairedQuillmarsData = QJsonArray();
        qsizetype inRangeCount = 0;
        for (const QJsonValue& entry : data.toArray()) {
            const QJsonValue account = JSONValue::member(entry, linkKey(LinkWire::Account));
            const QString email = JSONValue::textValue(JSONValue::member(account, linkKey(LinkWire::Email)));
            m_accounts.insert(email, account);
            if (JSONValue::member(entry, linkKey(LinkWire::InRange)).toBool(false)) {
                m_accountsInRange.insert(email, account);
                m_pairedQuillmarsData.insert(inRangeCount++, entry);
            } else {
                m_pairedQuillmarsData.append(entry);
            }
        }
        sendPopupMessage(linkPopup(LinkWire::DisplayPairedKeys, m_pairedQuillmarsData));
        linkLog().debug(u"new accountsInRange: %{public}d", { m_accountsInRange.size() });
        bool changed = m_accountsInRange.size() != before.size();
        linkLog().debug(u"Before loop:  %{public}@", { changed });
        for (const QString& email : before) {
            changed = changed || !m_accountsInRange.contains(email);
        }
        linkLog().debug(u"After loop:  %{public}@", { changed });
        if (changed || m_refreshContent) {
            m_refreshContent = false;
            refreshPageContent(std::nullopt);
        }
    } else if (command == LinkWire::CredentialsUpdated) {
        refreshPageContent(data);
    } else if (command == LinkWire::SetOptions) {
        const QJsonValue before = m_env.storage.options();
        m_env.storage.save(data);
        for (const QString& option : QMStorage::contentRestartOptions) {
            if (JSONValue::member(data, option) != JSONValue::member(before, option)) {
                refreshPageContent(QJsonObject { { linkKey(u"resetSecureData"), false } });
                break;
            }
        }
        linkLog().debug(u"QMWebsocketWrapper: new options: %{public}@", { JSONValue::redactedText(data) });
    } else if (command == LinkWire::LockTimeoutReached) {
        linkLog().debug(u"Unsupported %{public}@", { command });
    } else if (command == LinkWire::UpdateExtension || command == LinkWire::LockAuthResponse) {
        // Refusals of the handshake: it is over, without an answer.
        if (m_outstanding && commandOf(m_outstanding->message) == LinkWire::LockAuthRequest) {
            m_outstanding.reset();
        }
        const QStringView side = command == LinkWire::UpdateExtension ? LinkWire::Extension : LinkWire::App;
        sendPopupMessage(linkPopup(LinkWire::WsUpdate, QJsonObject { { side.toString(), true } }));
    } else {
        linkLog().info(
            u"Couldn't process command: %{public}@ data:%{private}@", { command, JSONValue::redactedText(data) });
    }
}

void QMWebsocketWrapper::refreshPageContent(const std::optional<QJsonValue>& data)
{
    QJsonObject merged { { linkKey(LinkWire::Urls), QJsonArray() }, { linkKey(u"resetSecureData"), true } };
    if (data && data->isObject()) {
        merged = JSONValue::deepMerge(merged, *data).toObject();
    }
    QStringList urls;
    for (const QJsonValue& url : merged.value(linkKey(LinkWire::Urls)).toArray()) {
        urls.append(JSONValue::textValue(url));
    }
    // The addresses are the user's: private in the stored log.
    linkLog().debug(
        u"Refreshing content: %{private}@", { data ? JSONValue::redactedText(*data) : QStringLiteral("nil") });
    if (m_background && m_background->refreshContentTrigger) {
        m_background->refreshContentTrigger(JSONValue::boolValue(merged.value(linkKey(u"resetSecureData"))), urls);
    }
}

} // namespace quillmar::safari
