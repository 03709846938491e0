#pragma once

#include <memory>

#include "platform/ScreenCapture/ScreenCapture.h"

namespace quillmar::platform {

// The desktop's screenshot portal in a Wayland session, the X display reader in an X11 session, and
// without either a screen that may not be read (the scanner then says it has no permission).
std::unique_ptr<ScreenCapture> makeScreenCapture();

} // namespace quillmar::platform
