#include "safari-extension/Models/QMExtensionInit.h"

#include "safari-extension/Models/QMExtensionManager.h"
#include "safari-extension/Models/QMLink.h"
#include "safari-extension/Models/QMTabManager.h"

namespace quillmar::safari {

QMExtensionInit::QMExtensionInit(QMExtensionManager& manager)
{
    manager.setReady();
    if (QMLink* link = manager.websocketWrapper()) {
        link->setup(manager.background());
    }
    manager.tabManager().start();
}

} // namespace quillmar::safari
