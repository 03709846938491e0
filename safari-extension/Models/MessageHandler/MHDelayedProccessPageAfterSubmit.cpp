#include "safari-extension/Models/MessageHandler/MHDelayedProccessPageAfterSubmit.h"

#include <QJsonObject>

#include "base/QMLogger.h"
#include "safari-extension/Models/ExtensionWire.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMTabInterface.h"

namespace quillmar::safari {

void MHDelayedProccessPageAfterSubmit::execute()
{
    if (!background) {
        return;
    }
    const QString tabId = tab->tabId();
    const QJsonValue data = JSONValue::member(request, ExtensionWire::Data.toString());
    background->processPageAfterSubmitLock.insert(tabId, {});
    QMLogger::autofill().debug(u"20191029: Remember password for %{private}@",
        { JSONValue::textValue(JSONValue::member(data, ExtensionWire::Url.toString())) });
    for (auto it = background->processRememberPasswordLock.cbegin();
         it != background->processRememberPasswordLock.cend(); ++it) {
        QMLogger::autofill().debug(u"20192019: Tab: tabId: %{public}@, Value: %{public}@", { it.key(), it.value() });
    }
    // The cached data holds what pages submitted: private in the stored log.
    for (auto it = background->nextPageDataCache.cbegin(); it != background->nextPageDataCache.cend(); ++it) {
        QMLogger::autofill().debug(
            u"20192019: Tab: tabId: %{public}@, JSON: %{private}@", { it.key(), JSONValue::redactedText(it.value()) });
    }

    const QJsonValue merged = background->mergeRememberPasswordData(tabId, data);
    background->nextPageDataCache.remove(tabId);
    auto self = std::static_pointer_cast<MHDelayedProccessPageAfterSubmit>(shared_from_this());
    background->startProcessPageAfterSubmitQueue.insert(tabId, [self, merged] { self->startQueuedProcessing(merged); });
    if (JSONValue::member(merged, "saveImmediately") == QJsonValue(true)) {
        // A copy: the start removes its own entry while it runs.
        if (const std::function<void()> start = background->startProcessPageAfterSubmitQueue.value(tabId)) {
            start();
        }
    }
}

void MHDelayedProccessPageAfterSubmit::startQueuedProcessing(const QJsonValue& merged)
{
    if (!background) {
        return;
    }
    const QString tabId = tab->tabId();
    background->startProcessPageAfterSubmitQueue.remove(tabId);
    background->startProcessPageAfterSubmitInterval(tabId);
    const QJsonValue credential = JSONValue::member(merged, "submittedCredential");
    background->credSubmittedOnPreviousPage.insert(tabId,
        QJsonObject { { "processed", false },
            { "submittedCredential", credential.isUndefined() ? QJsonValue(QJsonValue::Null) : credential } });
    background->usernameSubmittedOnPreviousPage.remove(tabId);
}

} // namespace quillmar::safari
