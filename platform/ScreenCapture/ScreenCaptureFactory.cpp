#include "platform/ScreenCapture/ScreenCaptureFactory.h"

#include <QDBusConnection>
#include <QLoggingCategory>

#include "platform/ScreenCapture/linux/PortalScreenCapture.h"
#include "platform/ScreenCapture/linux/X11ScreenCapture.h"
#include "platform/ScreenCapture/memory/MemoryScreenCapture.h"

// The platform layer sits below QMLogger, so it logs through a Qt category under the same subsystem.
Q_LOGGING_CATEGORY(lcScreenCapture, "com.quillmar.quillmarGo.ScreenCapture")

namespace quillmar::platform {

std::unique_ptr<ScreenCapture> makeScreenCapture()
{
    const bool wayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        || qEnvironmentVariable("XDG_SESSION_TYPE").compare(u"wayland", Qt::CaseInsensitive) == 0;
    // A Wayland session lets no program read the screen directly, even through its X server.
    if (wayland) {
        qCInfo(lcScreenCapture, "Screen capture: the desktop's screenshot portal (a Wayland session)");
        return std::make_unique<PortalScreenCapture>(QDBusConnection::sessionBus());
    }
    if (qEnvironmentVariableIsSet("DISPLAY")) {
        qCInfo(lcScreenCapture, "Screen capture: the X display");
        return std::make_unique<X11ScreenCapture>();
    }
    qCInfo(lcScreenCapture, "Screen capture: none (no display)");
    auto none = std::make_unique<MemoryScreenCapture>();
    none->setPermitted(false);
    return none;
}

} // namespace quillmar::platform
