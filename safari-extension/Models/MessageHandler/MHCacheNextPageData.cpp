#include "safari-extension/Models/MessageHandler/MHCacheNextPageData.h"

#include <QJsonObject>

#include "base/QMLogger.h"
#include "safari-extension/Models/ExtensionWire.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMTabInterface.h"

namespace quillmar::safari {

void MHCacheNextPageData::execute()
{
    if (!background) {
        return;
    }
    // The cache holds what pages submitted: private, and composed only when wanted; its size shows.
    if (QMLogger::autofill().debugWanted()) {
        QJsonObject cache;
        for (auto it = background->nextPageDataCache.cbegin(); it != background->nextPageDataCache.cend(); ++it) {
            cache.insert(it.key(), it.value());
        }
        QMLogger::autofill().debug(u"Current nextPageDataCache: %{private}@ (%{public}d entries)",
            { JSONValue::redactedText(cache), int(cache.size()) });
    }
    const QJsonValue data = JSONValue::member(request, ExtensionWire::Data.toString());
    const QJsonObject members = data.toObject();
    const QString tabId = tab->tabId();
    const auto store = [&](const char* type, const QJsonValue& value) {
        background->nextPageDataCache.insert(
            tabId, QJsonObject { { "type", QString::fromLatin1(type) }, { ExtensionWire::Data.toString(), value } });
    };
    if (members.contains("nextPageCredential")) {
        store("credential", members.value("nextPageCredential"));
    } else if (members.contains("username")) {
        store("username", data);
    } else if (members.contains("showLoginErrorNotification")) {
        store("login-error", members.value("showLoginErrorNotification"));
        return;
    } else {
        QMLogger::autofill().debug(u"unknown data type: %{private}@ members: %{public}@",
            { JSONValue::redactedText(data), members.keys().join(u", ") });
        return;
    }
    background->requiresInteractionForAutoSubmit.remove(tabId);
    background->usernameSubmittedOnPreviousPage.insert(tabId, true);
}

} // namespace quillmar::safari
