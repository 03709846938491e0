#pragma once

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QRectF>
#include <QString>

namespace quillmar::safari {

// What the popover's status screen shows for the link's status message, or for the agreement prompt.
struct PopoverStatus {
    // Nothing changes the texts (a command the screen does not know, or the key data).
    bool keepsTexts = false;
    QString title;
    QString subtitle;
    bool showsConnectingImage = false;
    bool showsButton = false;
    // The key data arrived: the popover closes, to open on the key pages next time.
    bool closesPopover = false;
    // Where the subtitle sits: higher and shorter under the agreement prompt's button.
    double subtitleY = 30;
    double subtitleHeight = 107;

    static PopoverStatus agreementPrompt();
    static PopoverStatus forMessage(const QJsonValue& message);
    // The names of the application's authentication status codes, keyed by the code's decimal text.
    static const QJsonObject& stringStatus();
    // The connecting image's frame in a view `viewWidth` wide.
    static QRectF connectingImageFrame(double viewWidth);
};

} // namespace quillmar::safari
