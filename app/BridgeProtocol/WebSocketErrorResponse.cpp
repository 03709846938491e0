#include "app/BridgeProtocol/WebSocketErrorResponse.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "base/QMLogger.h"
#include "core/Foundation/DecodingError.h"
#include "core/Networking/APIError.h"

namespace quillmar {

WebSocketErrorResponse WebSocketErrorResponse::forFrame(WebSocketError status, const QString& frame)
{
    WebSocketErrorResponse response { std::move(status), std::nullopt, std::nullopt };
    const QJsonDocument document = QJsonDocument::fromJson(frame.toUtf8());
    const QJsonObject object = document.object();
    if (!document.isObject() || !object.value(QStringLiteral("command")).isString()) {
        return response;
    }
    // The frame is read as one record, as the request reader reads it: a "senderId" that is there but
    // not text spoils the whole record, so neither field is copied. Absent or null is no sender.
    const QJsonValue senderId = object.value(QStringLiteral("senderId"));
    if (!senderId.isString() && !senderId.isUndefined() && !senderId.isNull()) {
        return response;
    }
    response.command = object.value(QStringLiteral("command")).toString();
    if (senderId.isString()) {
        response.senderId = senderId.toString();
    }
    return response;
}

QString WebSocketErrorResponse::text() const
{
    QJsonObject object;
    object.insert(QStringLiteral("status"), status.rawValue());
    if (command) {
        object.insert(QStringLiteral("command"), *command);
    }
    if (senderId) {
        object.insert(QStringLiteral("senderId"), *senderId);
    }
    object.insert(QStringLiteral("data"), QJsonObject { { QStringLiteral("status"), status.rawValue() } });
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

WebSocketError WebSocketErrorResponse::statusFor(std::exception_ptr failure)
{
    const QMLogger& logger = QMLogger::websocket();
    try {
        std::rethrow_exception(failure);
    } catch (const WebSocketError& error) {
        logger.error(u"WebSocket Error: %@", { LogArgument(error) });
        return error;
    } catch (const DecodingError& error) {
        logger.error(u"Failed to parse request: %{public}@", { LogArgument(error) });
        return WebSocketError(WebSocketErrorCode::invalidRequest);
    } catch (const APIError& error) {
        logger.error(u"API Error: %@", { LogArgument(error) });
        return WebSocketError::fromRawValue(error.rawValue()).value_or(WebSocketError(WebSocketErrorCode::error));
    } catch (const std::exception& error) {
        logger.error(u"Failed to handle message: %@", { LogArgument(error) });
        return WebSocketError(WebSocketErrorCode::error);
    } catch (...) {
        logger.error(u"Failed to handle message: %@", { QStringLiteral("unknown exception") });
        return WebSocketError(WebSocketErrorCode::error);
    }
}

} // namespace quillmar
