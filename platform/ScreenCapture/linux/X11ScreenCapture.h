#pragma once

#include "platform/ScreenCapture/ScreenCapture.h"

namespace quillmar::platform {

// Reads the root window of the X display named by DISPLAY (an X11 session): no picker, always
// permitted while a display opens.
class X11ScreenCapture : public ScreenCapture {
public:
    QCoro::Task<bool> checkPermission() override;
    QCoro::Task<QImage> capture() override;
    void stop() override { }
    bool showsPicker() const override { return false; }

    // The root window of `displayName` (DISPLAY when empty) as an RGB32 image; throws `noDisplay` when
    // no display opens and `failedToCapture` when it cannot be read.
    static QImage grabRootWindow(const QByteArray& displayName = {});
};

} // namespace quillmar::platform
