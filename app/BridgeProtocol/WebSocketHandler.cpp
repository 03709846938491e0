#include "app/BridgeProtocol/WebSocketHandler.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "app/BridgeProtocol/AppAuthExchange.h"
#include "app/BridgeProtocol/BrowserCommandRouter.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "base/QMLogger.h"
#include "core/Crypto/AesKeys.h"
#include "core/Foundation/DebuggingSupport.h"
#include "core/Foundation/DecodingError.h"

namespace quillmar {

namespace {

QByteArray handlerBase64Field(const QJsonObject& object, const QString& key, const QStringList& path)
{
    const QJsonValue value = object.value(key);
    if (!value.isString()) {
        throw DecodingError::typeMismatch(path + QStringList { key }, QStringLiteral("Expected a base64 string."));
    }
    const auto decoded
        = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw DecodingError::dataCorrupted(path + QStringList { key }, QStringLiteral("Invalid base64 data."));
    }
    return *decoded;
}

} // namespace

WebSocketHandler::Request WebSocketHandler::Request::fromJson(const QByteArray& frame)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(frame, &parseError);
    if (!document.isObject()) {
        throw DecodingError::dataCorrupted({}, QStringLiteral("The given data was not a JSON object."));
    }
    const QJsonObject object = document.object();
    const QJsonValue command = object.value(QStringLiteral("command"));
    if (!command.isString()) {
        throw DecodingError::keyNotFound({}, QStringLiteral("command"));
    }
    const std::optional<BrowserCommand> known = enumFromRawValue<BrowserCommand>(command.toString());
    if (!known) {
        throw DecodingError::dataCorrupted(
            { QStringLiteral("command") }, QStringLiteral("Cannot initialize BrowserCommand from invalid value"));
    }
    Request request { command.toString(), *known, std::nullopt, std::nullopt };
    const QJsonValue senderId = object.value(QStringLiteral("senderId"));
    if (senderId.isString()) {
        request.senderId = senderId.toString();
    } else if (!senderId.isUndefined() && !senderId.isNull()) {
        throw DecodingError::typeMismatch({ QStringLiteral("senderId") }, QStringLiteral("Expected a string."));
    }
    const QJsonValue data = object.value(QStringLiteral("data"));
    if (data.isObject()) {
        const QJsonObject sealed = data.toObject();
        const QStringList path { QStringLiteral("data") };
        std::optional<QByteArray> extra;
        const QJsonValue extraValue = sealed.value(QStringLiteral("extraAuthenticatedData"));
        if (!extraValue.isUndefined() && !extraValue.isNull()) {
            extra = handlerBase64Field(sealed, QStringLiteral("extraAuthenticatedData"), path);
        }
        request.data = GCMObject<QByteArray>(handlerBase64Field(sealed, QStringLiteral("encryptedData"), path),
            Nonce(handlerBase64Field(sealed, QStringLiteral("nonce"), path)), extra);
    } else if (!data.isUndefined() && !data.isNull()) {
        throw DecodingError::typeMismatch({ QStringLiteral("data") }, QStringLiteral("Expected a sealed object."));
    }
    return request;
}

WebSocketHandler::WebSocketHandler(QString browser, quint16 port, std::shared_ptr<AppAuthExchange> exchange,
    std::shared_ptr<BrowserCommandRouter> router, std::shared_ptr<const DebuggingSupport> debugging)
    : m_browser(std::move(browser))
    , m_port(port)
    , m_exchange(std::move(exchange))
    , m_router(std::move(router))
    , m_debugging(std::move(debugging))
{
}

QString WebSocketHandler::description() const
{
    return m_browser + u':' + QString::number(m_port);
}

void WebSocketHandler::connectionClosed()
{
    m_presence.reset();
}

QCoro::Task<QStringList> WebSocketHandler::handle(QString text)
{
    const QByteArray frame = text.toUtf8();

    if (m_exchange && m_exchange->recognises(frame)) {
        if (m_debugging) {
            m_debugging->logWebSocket(QStringLiteral("Message from ") + description() + u':', frame);
        }
        auto exchange = m_exchange->exchange(frame, m_browser);
        AppAuthExchange::Result result = co_await exchange;
        if (m_debugging) {
            m_debugging->logWebSocket(QStringLiteral("Respond to ") + description(), result.replyText);
        }
        m_encryptionKey = result.key;
        co_return QStringList { result.replyText };
    }

    if (!m_encryptionKey) {
        throw WebSocketError(WebSocketErrorCode::invalidRequest);
    }
    // A key exchange running meanwhile replaces the member; this request stays with the key it began with.
    const EncryptionKey2 key = *m_encryptionKey;

    std::optional<Request> request;
    try {
        request = Request::fromJson(frame);
    } catch (const DecodingError& error) {
        QMLogger::websocket().error(u"Unknown command: %{public}@", { LogArgument(error) });
        throw WebSocketError(WebSocketErrorCode::unknownCommand);
    }

    const QByteArray payload = request->data ? decrypt(key, *request->data) : QByteArrayLiteral("{}");
    const QString caseName = enumText(request->command);
    if (m_debugging) {
        m_debugging->logWebSocket(
            QStringLiteral("Message ") + caseName + QStringLiteral(" from ") + description(), payload);
    }

    std::unique_ptr<WebSocketRequestHandler> handler
        = m_router ? m_router->makeConnectionHandler(request->command, m_browser, m_presence.get()) : nullptr;
    if (!handler) {
        throw WebSocketError(WebSocketErrorCode::error);
    }
    auto handling = handler->handle(payload);
    const std::optional<QByteArray> answer = co_await handling;
    if (!answer) {
        co_return QStringList {};
    }
    if (m_debugging) {
        m_debugging->logWebSocket(
            QStringLiteral("Respond ") + caseName + QStringLiteral(" to ") + description(), *answer);
    }

    const GCMObject<QByteArray> sealed = encrypt(key, *answer, makeNonce(ReplyNonceLength));
    QJsonObject reply;
    reply.insert(QStringLiteral("status"), rawValue(WebSocketErrorCode::success));
    reply.insert(QStringLiteral("command"), request->commandText);
    if (request->senderId) {
        reply.insert(QStringLiteral("senderId"), *request->senderId);
    }
    reply.insert(QStringLiteral("data"), sealed.toJson());
    co_return QStringList { QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)) };
}

} // namespace quillmar
