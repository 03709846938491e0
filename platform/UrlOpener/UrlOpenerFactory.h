#pragma once

#include <memory>

#include "platform/UrlOpener/UrlOpener.h"

namespace quillmar::platform {

// The desktop's URL handler. Logs the choice.
std::unique_ptr<UrlOpener> makeUrlOpener();

} // namespace quillmar::platform
