#include "safari-extension/Models/QMFocusManager.h"

namespace quillmar::safari {

void QMFocusManager::runPendingFocus(platform::SafariPage& page, const QMTabInterface& tab)
{
    Q_UNUSED(page);
    Q_UNUSED(tab);
}

} // namespace quillmar::safari
