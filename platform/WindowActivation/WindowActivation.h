#pragma once

class QWindow;

namespace quillmar::platform {

// Brings one of the application's windows in front of whatever application is active, as far as
// the display server lets a program do so.
class WindowActivation {
public:
    virtual ~WindowActivation() = default;
    virtual void bringToFront(QWindow& window) = 0;
};

} // namespace quillmar::platform
