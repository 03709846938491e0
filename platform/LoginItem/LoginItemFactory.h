#pragma once

#include <memory>

#include "platform/LoginItem/LoginItem.h"

namespace quillmar::platform {

// The XDG autostart entry for the running program. Logs the choice.
std::unique_ptr<LoginItem> makeLoginItem();

} // namespace quillmar::platform
