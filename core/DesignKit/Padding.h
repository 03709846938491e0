#pragma once

#include <QtGlobal>

namespace quillmar {

// Insets around content; `input` is the inset of fields, their containers and the filled buttons.
// `standard` is the design's "default" inset (a C++ keyword).
struct Padding {
    static constexpr qreal small = 5;
    static constexpr qreal input = 10;
    static constexpr qreal standard = 16;
    static constexpr qreal large = 32;
};

} // namespace quillmar
