#pragma once

#include <memory>

#include "platform/Safari/memory/MemorySafari.h"

namespace quillmar::platform {

// The browser the extension's native side runs in. Linux has none that hosts it, so this is always the
// in-memory one, which a script drives; the choice is logged.
std::unique_ptr<MemorySafari> makeSafariHost();

} // namespace quillmar::platform
