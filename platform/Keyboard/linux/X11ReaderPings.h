#pragma once

#include <QList>

#include "platform/Keyboard/linux/X11KeyboardConnection.h"

// Xlib's own name of an event.
union _XEvent;

namespace quillmar::platform {

// Tells when a window has read the keys sent to it: the window is pinged (_NET_WM_PING, which
// toolkits answer from their event loop, after the events before it), and its answer, or its end,
// tells that it has. The answers come to the root, sent to the window manager, where the connection
// must watch for them.
class X11ReaderPings {
public:
    using Window = X11KeyboardConnection::Window;

    explicit X11ReaderPings(X11KeyboardConnection& x);

    // Pings `window`, or the closest of its `ancestors` that takes pings; the ping's id, or -1 when
    // none takes them.
    long ping(Window window, const QList<Window>& ancestors);
    // Whether the ping `id` is still waiting for its answer.
    bool waiting(long id) const;
    // Takes an answer read from the connection's queue; other events are left alone.
    void note(const _XEvent& event);
    // Takes the answers still in the queue and, with `checkWindows`, forgets the pings whose window is
    // gone: its keys are read by no one.
    void takeAnswers(bool checkWindows = false);

private:
    struct Ping {
        long id = 0;
        Window window = 0;
    };

    X11KeyboardConnection& m_x;
    QList<Ping> m_pings;
    long m_lastPing = 0;
};

} // namespace quillmar::platform
