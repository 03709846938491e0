#include "safari-extension/popover/ui/QMTween.h"

#include <QTimer>

namespace quillmar::safari {

void QMTween::stop()
{
    delete timer;
    handler = nullptr;
}

} // namespace quillmar::safari
