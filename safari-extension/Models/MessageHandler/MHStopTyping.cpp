#include "safari-extension/Models/MessageHandler/MHStopTyping.h"

#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMTabInterface.h"

namespace quillmar::safari {

void MHStopTyping::execute()
{
    if (!background) {
        return;
    }
    background->releaseFocus(tab->tabId());
    sendResponse(QJsonValue(false));
}

} // namespace quillmar::safari
