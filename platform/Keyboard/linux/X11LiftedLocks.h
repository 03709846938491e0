#pragma once

#include <QList>

#include "platform/Keyboard/linux/X11KeyboardConnection.h"

namespace quillmar::platform {

// The locked modifiers (Caps Lock, Num Lock) lifted for texts, shared by every typist of this program
// on the display, whichever user runs it: the locks are one for the whole display, so one typist
// putting them back ends the lift for a text another is still typing. A property of the root holds
// the locks lifted and a window of each typist in a text; the last typist to end its text puts the
// locks back, and a typist that ended without doing so (a crash) counts as done once its window is
// gone, which the server sees to when its connection goes. Each change is made under a grab of the
// server, so that two typists never read and write the property across each other.
class X11LiftedLocks {
public:
    using Window = X11KeyboardConnection::Window;

    // The most typists kept in a text at once; a property naming more is nobody's.
    static constexpr int MaxTypists = 64;

    explicit X11LiftedLocks(X11KeyboardConnection& x);

    // Makes the window that marks this typist's texts; false when the server makes none.
    bool open();

    // Before a text: lifts the modifiers locked now, and counts this typist as in a text until
    // `putBack`. What it lifted.
    unsigned int lift();
    // After a text: no longer in one; once no typist is, the locks lifted for every text are put back.
    void putBack();
    // Adds `locks` (those of a typist that ended mid-text, from its record) to the locks to put back:
    // at once when no typist is in a text, else when the last one ends.
    void handOver(unsigned int locks);

    // The modifiers a key of the session's keymap locks: the only ones a text lifts.
    unsigned int lockable() const;

private:
    struct State {
        unsigned int lifted = 0;
        QList<Window> typists;
    };
    // The state as the property holds it, without the typists whose window is gone. Under the grab.
    State read() const;
    // Writes `state`, or removes the property and puts the locks back once no typist is in a text.
    // Under the grab.
    void write(const State& state) const;

    X11KeyboardConnection& m_x;
    Window m_window = 0;
    unsigned long m_property = 0;
};

} // namespace quillmar::platform
