#pragma once

#include <memory>
#include <optional>

namespace quillmar::platform {

// The X server's input-idle counter (XScreenSaverQueryInfo). Only for an X11 session: under Wayland the
// X server is XWayland, which sees none of the input that goes to Wayland windows.
class X11IdleTime {
public:
    // None when this is no X11 session, or the server lacks the screen-saver extension.
    static std::unique_ptr<X11IdleTime> open();
    ~X11IdleTime();

    // Seconds since the last input; none when the server did not answer.
    std::optional<double> idleSeconds() const;

private:
    explicit X11IdleTime(void* display);

    void* m_display;
};

} // namespace quillmar::platform
