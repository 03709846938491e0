#include "platform/Keyboard/linux/X11FocusHold.h"

// Xlib's headers define macros (None, Bool, Status, ...) that clash with Qt: they come last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quillmar::platform {

X11FocusHold::X11FocusHold(X11KeyboardConnection& x)
    : m_x(x)
{
}

void X11FocusHold::startText()
{
    m_time = CurrentTime;
}

unsigned long X11FocusHold::serverTime()
{
    Display* display = m_x.display();
    if (m_clock == None) {
        XSetWindowAttributes attributes {};
        attributes.event_mask = PropertyChangeMask;
        m_clock = XCreateWindow(
            display, m_x.root(), -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, CWEventMask, &attributes);
    }
    const unsigned char nothing = 0;
    XChangeProperty(display, m_clock, XA_WM_NAME, XA_STRING, 8, PropModeAppend, &nothing, 0);
    XEvent event;
    XWindowEvent(display, m_clock, PropertyChangeMask, &event);
    return event.xproperty.time;
}

bool X11FocusHold::hold(Window window)
{
    Display* display = m_x.display();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0 || m_time == CurrentTime) {
            m_time = serverTime();
        }
        XSetInputFocus(display, window, RevertToNone, m_time);
        Window now = None;
        int revert = RevertToNone;
        XGetInputFocus(display, &now, &revert);
        if (now != window) {
            return false;
        }
        if (revert == RevertToNone) {
            return true;
        }
    }
    return false;
}

bool X11FocusHold::release(Window window, int revert, const QList<Window>& ancestors)
{
    Display* display = m_x.display();
    Window now = None;
    int nowRevert = RevertToNone;
    XGetInputFocus(display, &now, &nowRevert);
    if (now == window && revert != RevertToNone) {
        XSetInputFocus(display, window, revert, m_time);
        // The window may have ended before that was carried out, while the focus was held on it.
        XGetInputFocus(display, &now, &nowRevert);
    }
    if (now == window) {
        return true;
    }
    // Anywhere else, the server moved it for someone's end: only a held focus goes nowhere.
    if (now != None) {
        return false;
    }
    // Where the server would have sent it, at the time it was held at, which no later change of focus
    // comes before.
    if (revert == RevertToPointerRoot) {
        XSetInputFocus(display, PointerRoot, RevertToPointerRoot, m_time);
    } else if (revert == RevertToParent) {
        for (const Window ancestor : ancestors) {
            if (m_x.viewable(ancestor)) {
                XSetInputFocus(display, ancestor, RevertToNone, m_time);
                break;
            }
        }
    }
    return false;
}

} // namespace quillmar::platform
