#pragma once

#include <memory>

#include <QJsonValue>
#include <QString>

#include "safari-extension/Models/QMMessageAdapter.h"

namespace quillmar::safari {

class MHInterface;
class QMBackground;
class QMTabInterface;

// Picks the handler of a page message by its exact name.
class MHHelper {
public:
    // The handler for `command`, or null when the name is neither a handler's nor of the form
    // "ws-command <application command> [callback]".
    static std::shared_ptr<MHInterface> makeHandler(QMBackground* background, const QJsonValue& request,
        std::shared_ptr<QMTabInterface> tab, const QString& command, QMMessageAdapter::ResponseCallback sendResponse);

    // Sends a "ws-command <name> [callback]" message on to the application as the command <name>; true
    // when the name had that form, whether or not it could be sent.
    static bool forwardUnknown(QMBackground* background, const QJsonValue& request, std::shared_ptr<QMTabInterface> tab,
        const QString& command, QMMessageAdapter::ResponseCallback sendResponse);

    // Whether a page may have `command` sent to the application as it built it; anything else (reading
    // the vault, typing into windows) goes through its own handler and its checks.
    static bool mayForward(const QString& command);
};

} // namespace quillmar::safari
