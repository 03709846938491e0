#pragma once

#include <QtGlobal>

namespace quillmar {

// Sizes of windows, sheets, columns and icons, in device-independent pixels, shared by the framework
// and the application so that both lay out with the same numbers.
struct Sizing {
    static constexpr qreal maxContentWidth = 700;
    static constexpr qreal maxPlaceholderWidth = 430;
    static constexpr qreal listIcon = 24;
    static constexpr qreal minListWidth = 200;
    static constexpr qreal idealListWidth = 240;
    static constexpr qreal minSidebarWidth = 200;
    static constexpr qreal idealSidebarWidth = 240;
    static constexpr qreal minPopoverWidth = 320;
    static constexpr qreal maxPopoverWidth = 430;
    static constexpr qreal minWindowWidth = 640;
    static constexpr qreal minWindowHeight = 560;
    static constexpr qreal minSheetWidth = 500;
    static constexpr qreal minSheetHeight = 500;
    static constexpr qreal idealWindowWidth = 960;
    static constexpr qreal idealWindowHeight = 800;
};

} // namespace quillmar
