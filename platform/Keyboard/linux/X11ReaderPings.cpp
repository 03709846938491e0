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

long X11ReaderPings::ask(Window window, const QList<Window>& ancestors)
{
    // A window gone already reads nothing more: its keys wait for no one.
    if (!m_x.exists(window)) {
        return 0;
    }
    const long id = ++m_lastAsk;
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
        message.xclient.data.l[1] = id;
        message.xclient.data.l[2] = long(candidate);
        XSendEvent(display, candidate, False, NoEventMask, &message);
        XFlush(display);
        m_asks.append({ id, candidate, true, m_x.pidOf(candidate) });
        return id;
    }
    m_asks.append({ id, window, false, m_x.pidOf(window) });
    return id;
}

bool X11ReaderPings::waiting(long id) const
{
    return std::any_of(m_asks.cbegin(), m_asks.cend(), [id](const Ask& ask) { return ask.id == id; });
}

bool X11ReaderPings::pinged(long id) const
{
    return std::any_of(m_asks.cbegin(), m_asks.cend(), [id](const Ask& ask) { return ask.id == id && ask.pinged; });
}

void X11ReaderPings::note(const XEvent& event)
{
    if (event.type != ClientMessage || event.xclient.window != m_x.root()
        || event.xclient.message_type != m_x.wmProtocols() || Atom(event.xclient.data.l[0]) != m_x.netWmPing()) {
        return;
    }
    m_asks.removeIf([&event](const Ask& ask) {
        return ask.pinged && ask.id == event.xclient.data.l[1] && long(ask.window) == event.xclient.data.l[2];
    });
}

void X11ReaderPings::takeAnswers(bool checkWindows)
{
    XEvent event;
    while (XCheckTypedWindowEvent(m_x.display(), m_x.root(), ClientMessage, &event)) {
        note(event);
    }
    if (checkWindows) {
        // A window's id may be another client's by now: the window of the same process, or none.
        m_asks.removeIf(
            [this](const Ask& ask) { return !m_x.exists(ask.window) || m_x.pidOf(ask.window) != ask.owner; });
    }
}

} // namespace quillmar::platform
