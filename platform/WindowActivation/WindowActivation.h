#pragma once

#include <optional>

#include <QtGlobal>

class QWindow;

namespace quillmar::platform {

// Brings one of the application's windows in front of whatever application is active, and gives the
// focus back to a window of another program, as far as the display server lets a program do so.
class WindowActivation {
public:
    // A top-level window of any program, as the display server names it.
    using WindowId = quint64;

    virtual ~WindowActivation() = default;
    virtual void bringToFront(QWindow& window) = 0;
    // The top-level window that has the focus on the desktop now, whichever program shows it; none
    // when no window has it or the display server does not tell.
    virtual std::optional<WindowId> activeWindow() = 0;
    // Asks for `window` to be activated again; false where the display server takes no such request.
    virtual bool activate(WindowId window) = 0;
};

} // namespace quillmar::platform
