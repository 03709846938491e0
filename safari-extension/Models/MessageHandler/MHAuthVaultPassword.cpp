#include "safari-extension/Models/MessageHandler/MHAuthVaultPassword.h"

#include <optional>

#include <QJsonArray>
#include <QJsonObject>

#include "safari-extension/Models/ExtensionWire.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMLink.h"
#include "safari-extension/Models/QMTabInterface.h"

namespace quillmar::safari {

namespace Wire = ExtensionWire;

void MHAuthVaultPassword::execute()
{
    if (!background || !background->websocket) {
        return;
    }
    const QJsonValue data = JSONValue::member(request, Wire::Data.toString());
    const QJsonObject message { { Wire::Command.toString(), Wire::AuthVaultPassword.toString() },
        { Wire::Data.toString(), data.isUndefined() ? QJsonValue(QJsonValue::Null) : data } };
    auto self = std::static_pointer_cast<MHAuthVaultPassword>(shared_from_this());
    background->websocket->send(message, [self](const QJsonValue& reply) { self->handleReply(reply); });
}

// The answer's status: a number, or a Boolean as 1 or 0; nothing else is one.
static std::optional<qint64> replyStatus(const QJsonValue& reply)
{
    const QJsonValue status = JSONValue::member(JSONValue::member(reply, Wire::Data.toString()), "status");
    if (status.isDouble() || status.isBool()) {
        return JSONValue::integerValue(status);
    }
    return std::nullopt;
}

void MHAuthVaultPassword::handleReply(const QJsonValue& reply)
{
    if (!background) {
        return;
    }
    const QString tabId = tab->tabId();
    if (replyStatus(reply) == 0) {
        background->oneTimeAuth.insert(tabId, true);
        background->connectedCanStart(false, { tabId },
            QJsonObject { { Wire::ResetSecureData.toString(), true },
                { "options", QJsonObject { { "oneTimeAuth", true }, { "oneTimeAuthQueried", true } } } });
        return;
    }
    if (!background->messageAdapter) {
        return;
    }
    const QJsonValue data = JSONValue::member(reply, Wire::Data.toString());
    const QJsonObject update { { Wire::Command.toString(), "update-ui" },
        { Wire::Data.toString(), data.isUndefined() ? QJsonValue(QJsonValue::Null) : data } };
    background->messageAdapter->sendToPage(
        QJsonObject { { Wire::Command.toString(), Wire::Overlay.toString() },
            { Wire::Data.toString(),
                QJsonObject { { "function", "postMessage" }, { "args", QJsonArray { update } } } } },
        *tab);
}

} // namespace quillmar::safari
