#pragma once

#include "core/DesignKit/KeyboardType.h"
#include "core/DesignKit/ReturnKeyType.h"

namespace quillmar {

// How a field that takes focus when it appears would like its keyboard; focusing ignores it.
struct FocusOnAppearConfigration {
    KeyboardType keyboardType = KeyboardType::standard;
    ReturnKeyType returnKeyType = ReturnKeyType::standard;
    bool isSecure = false;

    static constexpr FocusOnAppearConfigration standard() { return {}; }

    friend bool operator==(const FocusOnAppearConfigration&, const FocusOnAppearConfigration&) = default;
};

} // namespace quillmar
