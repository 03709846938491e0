#pragma once

#include <memory>

#include "platform/Session/DisplayPower.h"

namespace quillmar::platform {

// Display power through the X server's DPMS extension; X11 sessions only (XWayland cannot switch the
// displays of a Wayland compositor).
class X11DisplayPower : public DisplayPower {
public:
    // None when this is no X11 session or the server has no DPMS (Xvfb has none).
    static std::unique_ptr<X11DisplayPower> open();
    ~X11DisplayPower() override;

    bool turnOff() override;

private:
    explicit X11DisplayPower(void* display);

    void* m_display;
};

} // namespace quillmar::platform
