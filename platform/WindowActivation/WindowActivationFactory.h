#pragma once

#include <memory>

#include "platform/WindowActivation/WindowActivation.h"

namespace quillmar::platform {

// Raise and activate through the display server, and in an X11 session other programs' windows too.
// Logs the choice.
std::unique_ptr<WindowActivation> makeWindowActivation();

} // namespace quillmar::platform
