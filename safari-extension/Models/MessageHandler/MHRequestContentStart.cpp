#include "safari-extension/Models/MessageHandler/MHRequestContentStart.h"

#include <QJsonObject>

#include "base/QMLogger.h"
#include "safari-extension/Models/ExtensionWire.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMTabInterface.h"

namespace quillmar::safari {

void MHRequestContentStart::execute()
{
    if (!background) {
        return;
    }
    const QJsonValue data = JSONValue::member(request, ExtensionWire::Data.toString());
    // Every page's start passes here with its address: the request is private, and composed only when wanted.
    if (QMLogger::autofill().debugWanted()) {
        QMLogger::autofill().debug(u"545545: %{private}@ (%{public}@)", { JSONValue::redactedText(request), task });
    }
    const QString tabId = tab->tabId();
    background->lock(tabId, JSONValue::textValue(JSONValue::member(data, "urlWithPath")));
    const QJsonValue parsedURL = JSONValue::member(data, "parsedURL");
    QJsonObject start = background->startData(
        tabId, parsedURL.isObject() ? std::optional<QJsonObject>(parsedURL.toObject()) : std::nullopt);

    const auto cached = background->nextPageDataCache.constFind(tabId);
    if (cached != background->nextPageDataCache.constEnd()) {
        const QString type = JSONValue::textValue(JSONValue::member(*cached, "type"));
        const QJsonValue entry = JSONValue::member(*cached, ExtensionWire::Data.toString());
        if (type == u"credential") {
            // Offered again to every start of the tab until a newer entry replaces it.
            start.insert("nextPageCredential", entry);
        } else if (type == u"username") {
            start.insert("cachedUsername", JSONValue::textValue(JSONValue::member(entry, "username")));
            start.insert(ExtensionWire::Url.toString(), JSONValue::textValue(JSONValue::member(entry, "url")));
            background->nextPageDataCache.remove(tabId);
        } else if (type == u"login-error") {
            start.insert("showLoginErrorNotification", entry);
            background->nextPageDataCache.remove(tabId);
        } else {
            QMLogger::autofill().debug(
                u"Unknown data type: %{private}@ type: %{public}@", { JSONValue::redactedText(*cached), type });
        }
    }
    sendResponse(start);
}

} // namespace quillmar::safari
