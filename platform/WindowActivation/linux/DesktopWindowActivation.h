#pragma once

#include <memory>

#include "platform/WindowActivation/WindowActivation.h"

namespace quillmar::platform {

class X11KeyboardConnection;

// X11 raises and activates the window. A Wayland compositor decides focus itself and may ignore the
// request, so the window is also flagged as wanting attention there. Only an X11 session tells which
// window of another program is active and takes a request to activate it: elsewhere there is none.
class DesktopWindowActivation : public WindowActivation {
public:
    DesktopWindowActivation();
    ~DesktopWindowActivation() override;

    void bringToFront(QWindow& window) override;
    std::optional<WindowId> activeWindow() override;
    bool activate(WindowId window) override;

private:
    // The X server of the session, connected when first needed; null outside an X11 session.
    X11KeyboardConnection* x11();

    std::unique_ptr<X11KeyboardConnection> m_x11;
    bool m_x11Tried = false;
};

} // namespace quillmar::platform
