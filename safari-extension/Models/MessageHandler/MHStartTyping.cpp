#include "safari-extension/Models/MessageHandler/MHStartTyping.h"

#include <QJsonObject>

#include "base/QMLogger.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMTabInterface.h"

namespace quillmar::safari {

void MHStartTyping::execute()
{
    if (!background) {
        return;
    }
    auto self = shared_from_this();
    background->focusManager.addFocusHandler(tab->tabId(), [self] {
        QMLogger::autofill().debug(u"Begin emulate request for  %{public}@", { self->tab->description() });
        if (!self->background) {
            return;
        }
        self->background->runWhenPopupClosed([self] {
            if (!self->background) {
                return;
            }
            self->background->emulateLock.insert(self->tab->tabId(), true);
            self->sendResponse(QJsonObject { { "focused", true } });
        });
    });
}

} // namespace quillmar::safari
