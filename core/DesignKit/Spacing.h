#pragma once

#include <QtGlobal>

namespace quillmar {

// Gaps between the elements of a stack. `standard` is the design's "default" gap (a C++ keyword).
struct Spacing {
    static constexpr qreal tiny = 4;
    static constexpr qreal small = 8;
    static constexpr qreal standard = 16;
    static constexpr qreal large = 32;
    static constexpr qreal extraLarge = 64;
};

} // namespace quillmar
