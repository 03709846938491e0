#pragma once

#include <memory>

#include "platform/WindowActivation/WindowActivation.h"

namespace quillmar::platform {

// Raise and activate through the display server. Logs the choice.
std::unique_ptr<WindowActivation> makeWindowActivation();

} // namespace quillmar::platform
