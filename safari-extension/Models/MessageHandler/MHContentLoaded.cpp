#include "safari-extension/Models/MessageHandler/MHContentLoaded.h"

#include <QJsonObject>

#include "base/QMLogger.h"
#include "safari-extension/Models/ExtensionWire.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMTabInterface.h"

namespace quillmar::safari {

void MHContentLoaded::execute()
{
    if (!background) {
        return;
    }
    if (background->licenseAgreementPending()) {
        sendResponse(QJsonObject { { "start", false } });
        return;
    }
    const QJsonValue data = JSONValue::member(request, ExtensionWire::Data.toString());
    const QString url = JSONValue::textValue(JSONValue::member(data, "urlWithPath"));
    const QString tabId = tab->tabId();
    if (background->lock(tabId, url)) {
        QMLogger::autofill().debug(
            u"background ready for tab: %{public}@, on url: %{private}@", { tab->description(), url });
        if (background->credSubmittedOnPreviousPage.contains(tabId)) {
            background->resetCredSubmittedOnPreviousPage.insert(tabId, true);
        }
        const std::function<void()> queued = background->startProcessPageAfterSubmitQueue.value(tabId);
        QMLogger::autofill().debug(
            u"14891489: Content-Loaded tabId: %{public}@, startProcessPageAfterSubmitQueue: %{public}@",
            { tab->description(), queued ? QStringLiteral("(Function)") : QStringLiteral("nil") });
        // Only the top page of the next page starts the poll; its frames connect beside it.
        if (queued && !JSONValue::boolValue(JSONValue::member(data, "inIframe"))) {
            queued();
        }
    }
    sendResponse(QJsonObject { { "start", true } });
}

} // namespace quillmar::safari
