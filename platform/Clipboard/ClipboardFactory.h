#pragma once

#include <memory>

#include "platform/Clipboard/Clipboard.h"

namespace quillmar::platform {

class ClipboardFactory {
public:
    ClipboardFactory() = delete;

    // The desktop clipboard when a GUI application runs; otherwise one kept in memory.
    static std::unique_ptr<Clipboard> create();
};

} // namespace quillmar::platform
