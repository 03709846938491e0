#include "safari-extension/popover/ui/PopoverActions.h"

#include <QJsonObject>

#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMExtensionManager.h"
#include "safari-extension/Models/QMLink.h"
#include "safari-extension/Models/Websocket/LinkWire.h"

namespace quillmar::safari::PopoverActions {

void openApp(QMExtensionManager& manager, const QString& page)
{
    if (QMLink* link = manager.websocketWrapper()) {
        link->send(QJsonObject { { LinkWire::Command.toString(), LinkWire::OpenApp.toString() },
                       { LinkWire::Data.toString(), QJsonObject { { LinkWire::Page.toString(), page } } } },
            nullptr);
    }
}

void popupShown(QMExtensionManager& manager)
{
    if (QMBackground* background = manager.background()) {
        background->popupOpen = true;
    }
}

void popupHidden(QMExtensionManager& manager)
{
    if (QMBackground* background = manager.background()) {
        background->popupOpen = false;
        background->runNextOnPopupClosedQueue();
    }
}

} // namespace quillmar::safari::PopoverActions
