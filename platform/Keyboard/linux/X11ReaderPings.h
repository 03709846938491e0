#pragma once

#include <optional>

#include <QList>

#include "platform/Keyboard/linux/X11KeyboardConnection.h"

// Xlib's own name of an event.
union _XEvent;

namespace quillmar::platform {

// Tells when a window has read the keys sent to it: the window is pinged (_NET_WM_PING, which
// toolkits answer from their event loop, after the events before it), and its answer, or its end,
// tells that it has. The answers come to the root, sent to the window manager, where the connection
// must watch for them. Of a window that takes no pings (some toolkits list no such protocol) only
// its end tells. A program that answers a ping before the key events queued ahead of it is taken at
// its word: nothing outside it can tell otherwise.
class X11ReaderPings {
public:
    using Window = X11KeyboardConnection::Window;

    explicit X11ReaderPings(X11KeyboardConnection& x);

    // Asks whether `window` has read the keys sent to it so far: pings it, or the closest of its
    // `ancestors` that takes pings; where none does, waits for its end. The ask's id; 0, answered, when
    // the window is gone already.
    long ask(Window window, const QList<Window>& ancestors);
    // Whether the ask `id` is still without its answer.
    bool waiting(long id) const;
    // Whether the ask `id` went out as a ping, which the window answers while it runs.
    bool pinged(long id) const;
    // Takes an answer read from the connection's queue; other events are left alone.
    void note(const _XEvent& event);
    // Takes the answers still in the queue and, with `checkWindows`, forgets the asks whose window is
    // gone: its keys are read by no one.
    void takeAnswers(bool checkWindows = false);

private:
    struct Ask {
        long id = 0;
        Window window = 0;
        bool pinged = false;
        // The process the window is of, which tells it from a later window given its id.
        std::optional<qint64> owner;
    };

    X11KeyboardConnection& m_x;
    QList<Ask> m_asks;
    long m_lastAsk = 0;
};

} // namespace quillmar::platform
