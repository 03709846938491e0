#include "safari-extension/Models/MessageHandler/MHRequestPopupMessage.h"

#include <QJsonArray>

#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMLink.h"

namespace quillmar::safari {

void MHRequestPopupMessage::execute()
{
    if (background && background->websocket) {
        background->websocket->sendPopupMessage(QJsonArray());
    }
}

} // namespace quillmar::safari
