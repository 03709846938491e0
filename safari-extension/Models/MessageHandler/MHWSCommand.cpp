#include "safari-extension/Models/MessageHandler/MHWSCommand.h"

#include "base/QMLogger.h"
#include "safari-extension/Models/ExtensionWire.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/MessageHandler/MHHelper.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMLink.h"

namespace quillmar::safari {

void MHWSCommand::execute()
{
    if (!background || !background->websocket) {
        return;
    }
    const QJsonValue message = JSONValue::member(request, ExtensionWire::Data.toString());
    const QString command = JSONValue::textValue(JSONValue::member(message, ExtensionWire::Command.toString()));
    if (!MHHelper::mayForward(command)) {
        QMLogger::autofill().error(u"Refused to forward command: %{public}@", { command });
        return;
    }
    background->websocket->send(message, {});
}

} // namespace quillmar::safari
