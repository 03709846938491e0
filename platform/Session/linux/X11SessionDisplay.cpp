#include "platform/Session/linux/X11SessionDisplay.h"

#include <QString>
#include <QtGlobal>

// Xlib after Qt: its macros (None, Bool, Status) would break Qt's headers.
#include <X11/Xlib.h>

namespace quillmar::platform {

void* openX11SessionDisplay()
{
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland" || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsSet("DISPLAY")) {
        return nullptr;
    }
    return XOpenDisplay(nullptr);
}

} // namespace quillmar::platform
