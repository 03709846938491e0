#include "platform/WindowActivation/linux/DesktopWindowActivation.h"

#include <QGuiApplication>
#include <QWindow>

namespace quillmar::platform {

void DesktopWindowActivation::bringToFront(QWindow& window)
{
    window.raise();
    window.requestActivate();
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        window.alert(0);
    }
}

} // namespace quillmar::platform
