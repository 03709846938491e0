#pragma once

#include <QtGlobal>

namespace quillmar {

// Corner radii; `standard` is the design's "default" radius (a C++ keyword).
struct CornerRadius {
    static constexpr qreal standard = 5;
    static constexpr qreal icon = 5;
    static constexpr qreal button = 20;
};

} // namespace quillmar
