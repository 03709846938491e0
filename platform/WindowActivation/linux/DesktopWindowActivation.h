#pragma once

#include "platform/WindowActivation/WindowActivation.h"

namespace quillmar::platform {

// X11 raises and activates the window. A Wayland compositor decides focus itself and may ignore the
// request, so the window is also flagged as wanting attention there.
class DesktopWindowActivation : public WindowActivation {
public:
    void bringToFront(QWindow& window) override;
};

} // namespace quillmar::platform
