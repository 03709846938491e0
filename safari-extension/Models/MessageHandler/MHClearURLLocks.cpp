#include "safari-extension/Models/MessageHandler/MHClearURLLocks.h"

#include "safari-extension/Models/ExtensionWire.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMTabInterface.h"

namespace quillmar::safari {

void MHClearURLLocks::execute()
{
    if (!background) {
        return;
    }
    const QJsonValue data = JSONValue::member(request, ExtensionWire::Data.toString());
    const QString tabId = tab->tabId();
    if (!JSONValue::boolValue(JSONValue::member(data, "fallback"))) {
        if (background->emulateLock.value(tabId)) {
            background->releaseFocus(tabId);
        }
        // The previous page's credential lives through one page change: the second clearing drops it.
        if (background->resetCredSubmittedOnPreviousPage.value(tabId)) {
            background->resetCredSubmittedOnPreviousPage.remove(tabId);
            background->credSubmittedOnPreviousPage.remove(tabId);
            background->usernameSubmittedOnPreviousPage.remove(tabId);
        }
    }
    background->resetCredSubmittedOnPreviousPage.insert(tabId, true);
    const QJsonValue url = JSONValue::member(data, "urlWithPath");
    background->unlock(tabId, url.isString() ? std::optional<QString>(url.toString()) : std::nullopt);
    sendResponse(QJsonValue(false));
}

} // namespace quillmar::safari
