#include "safari-extension/Models/MessageHandler/MHEmulateKeyboard.h"

#include <QJsonObject>

#include "base/QMLogger.h"
#include "safari-extension/Models/ExtensionWire.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMLink.h"
#include "safari-extension/Models/QMTabInterface.h"

namespace quillmar::safari {

namespace Wire = ExtensionWire;

void MHEmulateKeyboard::execute()
{
    if (!background) {
        return;
    }
    QJsonObject message = request.toObject();
    QJsonObject data = message.value(Wire::Data).toObject();
    data.insert("triggerFocus", true);
    message.insert(Wire::Data.toString(), data);
    request = message;
    // The text typed is the user's secret as often as not: the data stays private, its members show.
    QMLogger::autofill().debug(
        u"TypeInWindow: %{private}@ members: %{public}@", { JSONValue::redactedText(data), data.keys().join(u", ") });

    auto self = std::static_pointer_cast<MHEmulateKeyboard>(shared_from_this());
    background->focusManager.addFocusHandler(tab->tabId(), [self] {
        if (!self->background) {
            return;
        }
        self->background->runWhenPopupClosed([self] { self->typeInWindow(); });
    });
}

void MHEmulateKeyboard::typeInWindow()
{
    if (!background || !background->websocket) {
        return;
    }
    QJsonObject data = request.toObject().value(Wire::Data).toObject();
    data.insert("tab", tab->description());
    const QJsonObject message { { Wire::Command.toString(), Wire::TypeInWindow.toString() },
        { Wire::Data.toString(), data } };
    auto self = std::static_pointer_cast<MHEmulateKeyboard>(shared_from_this());
    background->websocket->send(message, [self](const QJsonValue& reply) {
        const QJsonValue status = JSONValue::member(JSONValue::member(reply, Wire::Data.toString()), "status");
        const bool ok = status.isDouble() && status.toDouble() == 0;
        if (!ok && self->background) {
            self->background->releaseFocus(self->tab->tabId());
        }
        self->sendResponse(QJsonValue(ok));
    });
}

} // namespace quillmar::safari
