#include "safari-extension/Models/MessageHandler/MHOpenURL.h"

#include <QUrl>

#include "base/QMLogger.h"
#include "platform/Safari/SafariHost.h"
#include "safari-extension/Models/ExtensionWire.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMBackground.h"

namespace quillmar::safari {

void MHOpenURL::execute()
{
    const QString text = JSONValue::textValue(
        JSONValue::member(JSONValue::member(request, ExtensionWire::Data.toString()), ExtensionWire::Url.toString()));
    const QUrl url(text, QUrl::StrictMode);
    // A page may open web addresses only: no local files, scripts or other programs' schemes.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        QMLogger::autofill().debug(u"open-url refused: %{private}@", { text });
        return;
    }
    if (background) {
        background->safari().openWindow(url, {});
    }
}

} // namespace quillmar::safari
