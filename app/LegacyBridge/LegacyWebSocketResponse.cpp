#include "app/LegacyBridge/LegacyWebSocketResponse.h"

#include <QJsonDocument>

#include "app/BridgeProtocol/WebSocketError.h"

namespace quillmar {

LegacyWebSocketResponse::LegacyWebSocketResponse(QJsonObject frame)
    : m_frame(std::move(frame))
{
}

std::shared_ptr<LegacyWebSocketResponse> LegacyWebSocketResponse::reply(const QJsonValue& data)
{
    return std::make_shared<LegacyWebSocketResponse>(QJsonObject { { QStringLiteral("data"), data } });
}

std::shared_ptr<LegacyWebSocketResponse> LegacyWebSocketResponse::status(const WebSocketError& status)
{
    return reply(QJsonObject { { QStringLiteral("status"), status.rawValue() } });
}

std::shared_ptr<LegacyWebSocketResponse> LegacyWebSocketResponse::message(QStringView command, const QJsonValue& data)
{
    return std::make_shared<LegacyWebSocketResponse>(
        QJsonObject { { QStringLiteral("command"), command.toString() }, { QStringLiteral("data"), data } });
}

std::shared_ptr<LegacyWebSocketResponse> LegacyWebSocketResponse::message(
    LegacyBroadcastCommand command, const QJsonValue& data)
{
    return message(rawValue(command), data);
}

std::optional<QString> LegacyWebSocketResponse::messageText() const
{
    return QString::fromUtf8(QJsonDocument(m_frame).toJson(QJsonDocument::Compact));
}

} // namespace quillmar
