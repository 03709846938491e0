#pragma once

#include <QtGlobal>

namespace quillmar {

// Border widths; `standard` is the design's "default" width (a C++ keyword).
struct BorderWidth {
    static constexpr qreal standard = 1;
};

} // namespace quillmar
