#include "platform/Keyboard/linux/X11ReaderPings.h"

#include <algorithm>

// Xlib's headers define macros (None, Bool, Status, ...) that clash with Qt: they come last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quillmar::platform {

X11ReaderPings::X11ReaderPings(X11KeyboardConnection& x)
    : m_x(x)
{
}

long X11ReaderPings::ping(Window window, const QList<Window>& ancestors)
{
    Display* display = m_x.display();
    QList<Window> candidates { window };
    candidates += ancestors;
    for (const Window candidate : std::as_const(candidates)) {
        Atom* protocols = nullptr;
        int count = 0;
        if (candidate == m_x.root() || !XGetWMProtocols(display, candidate, &protocols, &count)) {
            continue;
        }
        const bool answers = std::find(protocols, protocols + count, m_x.netWmPing()) != protocols + count;
        XFree(protocols);
        if (!answers) {
            continue;
        }
        XEvent message {};
        message.xclient.type = ClientMessage;
        message.xclient.window = candidate;
        message.xclient.message_type = m_x.wmProtocols();
        message.xclient.format = 32;
        message.xclient.data.l[0] = long(m_x.netWmPing());
        message.xclient.data.l[1] = ++m_lastPing;
        message.xclient.data.l[2] = long(candidate);
        XSendEvent(display, candidate, False, NoEventMask, &message);
        XFlush(display);
        m_pings.append({ m_lastPing, candidate });
        return m_lastPing;
    }
    return -1;
}

bool X11ReaderPings::waiting(long id) const
{
    return std::any_of(m_pings.cbegin(), m_pings.cend(), [id](const Ping& ping) { return ping.id == id; });
}

void X11ReaderPings::note(const XEvent& event)
{
    if (event.type != ClientMessage || event.xclient.window != m_x.root()
        || event.xclient.message_type != m_x.wmProtocols() || Atom(event.xclient.data.l[0]) != m_x.netWmPing()) {
        return;
    }
    m_pings.removeIf([&event](const Ping& ping) {
        return ping.id == event.xclient.data.l[1] && long(ping.window) == event.xclient.data.l[2];
    });
}

void X11ReaderPings::takeAnswers(bool checkWindows)
{
    XEvent event;
    while (XCheckTypedWindowEvent(m_x.display(), m_x.root(), ClientMessage, &event)) {
        note(event);
    }
    if (checkWindows) {
        m_pings.removeIf([this](const Ping& ping) { return !m_x.exists(ping.window); });
    }
}

} // namespace quillmar::platform
