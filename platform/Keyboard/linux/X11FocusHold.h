#pragma once

#include <QList>

#include "platform/Keyboard/linux/X11KeyboardConnection.h"

namespace quillmar::platform {

// Holds the keyboard focus on the checked window for a batch of presses made under a grab of the
// server. The grab keeps every other client's requests out, but the server still carries out a
// client's end, which takes its windows and reverts the focus: held, the focus goes nowhere should the
// window end, instead of to its parent or to the window under the pointer, which would take the
// presses that follow. Afterwards the focus reverts as the window asked for.
class X11FocusHold {
public:
    using Window = X11KeyboardConnection::Window;

    explicit X11FocusHold(X11KeyboardConnection& x);

    // The server's time is learned anew for each text.
    void startText();
    // Makes the focus, on `window` now, go nowhere should the window end. The time is the one of the
    // last hold while it stays valid: a later one would make the server turn away a window manager's
    // move of the focus for a click made before it. False when `window` no longer has the focus.
    bool hold(Window window);
    // After the presses of a `hold`, and after a `hold` that failed: puts back how the focus reverts
    // (`revert`, as the window had it). False when the window no longer has the focus, its owner gone;
    // a focus that went nowhere because it was held then goes where the server would have sent it: the
    // closest of `ancestors` shown for RevertToParent, the window under the pointer for
    // RevertToPointerRoot.
    bool release(Window window, int revert, const QList<Window>& ancestors);

private:
    // The server's time now, as a change to a property of our own window tells it.
    unsigned long serverTime();

    X11KeyboardConnection& m_x;
    // A window of our own, never shown, whose property changes tell the server's time; it goes with the
    // connection.
    Window m_clock = 0;
    // The time the focus was last held at, CurrentTime (0) when not known.
    unsigned long m_time = 0;
};

} // namespace quillmar::platform
