#include "platform/Session/linux/X11DisplayPower.h"

#include <QtGlobal>

#include "platform/Session/linux/X11SessionDisplay.h"

// Xlib after Qt: its macros (None, Bool, Status) would break Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

namespace quillmar::platform {

std::unique_ptr<X11DisplayPower> X11DisplayPower::open()
{
    auto* display = static_cast<Display*>(openX11SessionDisplay());
    if (!display) {
        return nullptr;
    }
    int eventBase = 0;
    int errorBase = 0;
    if (!DPMSQueryExtension(display, &eventBase, &errorBase) || !DPMSCapable(display)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::unique_ptr<X11DisplayPower>(new X11DisplayPower(display));
}

X11DisplayPower::X11DisplayPower(void* display)
    : m_display(display)
{
}

X11DisplayPower::~X11DisplayPower()
{
    XCloseDisplay(static_cast<Display*>(m_display));
}

bool X11DisplayPower::turnOff()
{
    auto* display = static_cast<Display*>(m_display);
    // DPMS may be switched off in the server; it must be on for a forced level to take.
    DPMSEnable(display);
    const bool done = DPMSForceLevel(display, DPMSModeOff) != 0;
    XFlush(display);
    return done;
}

} // namespace quillmar::platform
