#include "platform/Session/linux/X11IdleTime.h"

#include <QtGlobal>

#include "platform/Session/linux/X11SessionDisplay.h"

// Xlib after Qt: its macros (None, Bool, Status) would break Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace quillmar::platform {

std::unique_ptr<X11IdleTime> X11IdleTime::open()
{
    auto* display = static_cast<Display*>(openX11SessionDisplay());
    if (!display) {
        return nullptr;
    }
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::unique_ptr<X11IdleTime>(new X11IdleTime(display));
}

X11IdleTime::X11IdleTime(void* display)
    : m_display(display)
{
}

X11IdleTime::~X11IdleTime()
{
    XCloseDisplay(static_cast<Display*>(m_display));
}

std::optional<double> X11IdleTime::idleSeconds() const
{
    auto* display = static_cast<Display*>(m_display);
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info) {
        return std::nullopt;
    }
    const Status status = XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
    const unsigned long idleMs = info->idle;
    XFree(info);
    if (status == 0) {
        return std::nullopt;
    }
    return double(idleMs) / 1000.0;
}

} // namespace quillmar::platform
