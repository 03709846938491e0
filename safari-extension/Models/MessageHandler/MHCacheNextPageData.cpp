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
    QMLogger::autofill().debug(
        u"Current nextPageDataCache: %{public}d entries", { int(background->nextPageDataCache.size()) });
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
        QMLogger::autofill().debug(u"unknown data type: %{public}@", { members.keys().join(u", ") });
        return;
    }
    background->requiresInteractionForAutoSubmit.remove(tabId);
    background->usernameSubmittedOnPreviousPage.insert(tabId, true);
}

} // namespace quillmar::safari
