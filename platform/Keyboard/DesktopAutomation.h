#pragma once

#include <functional>
#include <optional>

#include <QFuture>
#include <QList>
#include <QString>

#include "platform/Keyboard/KeySynthesizer.h"
#include "platform/PeerProcess/ExecutableIdentity.h"

namespace quillmar::platform {

// The session's windows as far as typing into them needs: who holds the keyboard focus, bringing a
// program's window to the front, and typing into the focus while it stays with the right program.
class DesktopAutomation {
public:
    // The process of the window that has the keyboard focus.
    struct FocusOwner {
        qint64 pid = -1;
        uint uid = 0;
        ExecutableIdentity program;
    };

    // One press of a typing: a character, by whatever key and level make it on the layout (`character`
    // set), or a key by its keysym with a modifier held.
    struct Stroke {
        char32_t character = 0;
        quint32 keysym = 0;
        KeySynthesizer::Modifier modifier = KeySynthesizer::Modifier::none;
        friend bool operator==(const Stroke&, const Stroke&) = default;
    };

    // Whether the focus's owner may receive the next press. Asked on the typing's own thread: it may
    // only read what it holds by value.
    using FocusRule = std::function<bool(const FocusOwner&)>;

    // How typing ended: every press made; stopped because the focus was not the rule's before a press
    // (the presses before it were made); or, before any press, unavailable (no connection to the
    // session that can post key events) or failed (a stroke for which no key, or no key of its
    // modifier, can be made).
    enum class TypingResult { typed, stopped, unavailable, failed };

    virtual ~DesktopAutomation() = default;

    virtual std::optional<FocusOwner> focusOwner() = 0;
    // Activates the topmost window of a process of the user `uid` running `program`; false when
    // there is none or it could not be asked to take the focus.
    virtual bool activateWindowOf(const ExecutableIdentity& program, uint uid) = 0;
    // Makes the strokes in order, each only while `rule` accepts the focus's owner: no other client
    // can move the focus between that answer and the press. Typings run one after the other, in the
    // order asked, off the calling thread, which only awaits the future.
    virtual QFuture<TypingResult> type(QList<Stroke> strokes, FocusRule rule) = 0;
};

} // namespace quillmar::platform
