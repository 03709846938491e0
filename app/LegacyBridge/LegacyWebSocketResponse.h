#pragma once

#include <memory>
#include <optional>

#include <QJsonObject>
#include <QJsonValue>

#include "app/LegacyBridge/LegacyBrowserCommand.h"
#include "app/LegacyBridge/LegacyWebSocketResponseProtocol.h"

namespace quillmar {

class WebSocketError;

// A message of the plain protocol as one JSON object: a direct answer carries no "command", a message
// the peer recognises by name carries one. Keys are written as the object holds them; a key that was
// never set is absent, never null.
class LegacyWebSocketResponse final : public LegacyWebSocketResponseProtocol {
public:
    explicit LegacyWebSocketResponse(QJsonObject frame);

    // {"data": data} without a command.
    static std::shared_ptr<LegacyWebSocketResponse> reply(const QJsonValue& data);
    // {"data": {"status": code}}: the answer of the commands that only report an outcome.
    static std::shared_ptr<LegacyWebSocketResponse> status(const WebSocketError& status);
    // {"command": name, "data": data}.
    static std::shared_ptr<LegacyWebSocketResponse> message(QStringView command, const QJsonValue& data);
    static std::shared_ptr<LegacyWebSocketResponse> message(LegacyBroadcastCommand command, const QJsonValue& data);

    const QJsonObject& frame() const { return m_frame; }
    std::optional<QString> messageText() const override;

private:
    QJsonObject m_frame;
};

} // namespace quillmar
