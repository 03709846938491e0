#pragma once

#include <memory>

#include "platform/ScreenCapture/ScreenCapture.h"

namespace quillmar::platform {

// The X display reader in an X11 session; in a Wayland session, or without any display, a screen
// that may not be read (the scanner then says it has no permission).
std::unique_ptr<ScreenCapture> makeScreenCapture();

} // namespace quillmar::platform
