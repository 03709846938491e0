#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "platform/PeerProcess/ExecutableIdentity.h"

namespace quillmar::platform {

// The session's windows as far as typing into them needs: who holds the keyboard focus, bringing a
// program's window to the front, and typing any text or pressing a named key into the focus.
class DesktopAutomation {
public:
    // The process of the window that has the keyboard focus.
    struct FocusOwner {
        qint64 pid = -1;
        uint uid = 0;
        ExecutableIdentity program;
    };

    enum class NamedKey { enter, backspace };

    // How typing a text ended: every character typed; stopped because `proceed` said no before a
    // press (the characters before it were typed); or failed before any key was pressed, on a
    // character that no key can produce or with no session to type into.
    enum class TypingResult { typed, stopped, failed };

    virtual ~DesktopAutomation() = default;

    virtual std::optional<FocusOwner> focusOwner() = 0;
    // Activates the topmost window of a process of the user `uid` running `program`; false when
    // there is none or it could not be asked to take the focus.
    virtual bool activateWindowOf(const ExecutableIdentity& program, uint uid) = 0;
    // Types each character of `text` through the layout as it is now, whatever it has keys for,
    // asking `proceed` before each key press.
    virtual TypingResult typeText(const QString& text, const std::function<bool()>& proceed) = 0;
    virtual bool pressKey(NamedKey key) = 0;
};

} // namespace quillmar::platform
