#pragma once

#include <memory>

#include "platform/Clipboard/Clipboard.h"

namespace quillmar::platform {

// The desktop clipboard when a GUI application runs; otherwise one kept in memory. Logs the choice.
std::unique_ptr<Clipboard> makeClipboard();

} // namespace quillmar::platform
