#pragma once

#include <memory>

#include "platform/Location/LocationMonitor.h"

namespace quillmar::platform {

// The location service of this system; logs the choice.
std::unique_ptr<LocationMonitor> makeLocationMonitor();

} // namespace quillmar::platform
