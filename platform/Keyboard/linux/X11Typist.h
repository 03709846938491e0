#pragma once

#include <chrono>
#include <optional>

#include <QByteArray>
#include <QList>

#include "platform/Keyboard/DesktopAutomation.h"
#include "platform/Keyboard/linux/TypingRecord.h"
#include "platform/Keyboard/linux/X11FocusHold.h"
#include "platform/Keyboard/linux/X11KeyLayout.h"
#include "platform/Keyboard/linux/X11KeyboardConnection.h"
#include "platform/Keyboard/linux/X11LiftedLocks.h"
#include "platform/Keyboard/linux/X11ReaderPings.h"
#include "platform/Keyboard/linux/X11SpareKeys.h"

namespace quillmar::platform {

// Types on a connection of its own, from one thread at a time: by keysym through the active group
// with the level keys each character's level needs, with the locked modifiers lifted for the text
// (`X11LiftedLocks`, shared with the other typists on the display); a
// character no key of the layout makes goes through a spare keycode (`X11SpareKeys`), every one the
// text needs bound before its first press. The presses are made in batches, each under a grab of the
// server that also covers the look at the focus before it, with the focus held (`X11FocusHold`), and
// the server left to the other clients between batches.
class X11Typist {
public:
    X11Typist();
    X11Typist(const X11Typist&) = delete;
    X11Typist& operator=(const X11Typist&) = delete;

    // Connects to `name` (the environment's display when empty), and puts back what the record of a
    // typing that crashed says it left changed. False without a server there.
    bool open(const QByteArray& name);
    bool isOpen() const { return m_x.display() != nullptr; }

    // Makes the strokes, each only while `rule` accepts the focus's owner. `pressedSpare` tells whether
    // a spare key was bound for them, to be cleared later (`releaseSpareKeys`).
    DesktopAutomation::TypingResult type(
        const QList<DesktopAutomation::Stroke>& strokes, const DesktopAutomation::FocusRule& rule, bool* pressedSpare);
    // Clears the spare keys' bindings that nothing pressed for `age` and whose presses are read (all of
    // them when `age` is none); how long until the next one is due, if any is still bound.
    std::optional<X11SpareKeys::Clock::duration> releaseSpareKeys(std::optional<X11SpareKeys::Clock::duration> age);

private:
    void restoreLeftovers();

    X11KeyboardConnection m_x;
    X11ReaderPings m_pings;
    TypingRecord m_record;
    X11SpareKeys m_spares;
    X11KeyLayout m_layout;
    X11FocusHold m_focus;
    X11LiftedLocks m_locks;
};

} // namespace quillmar::platform
