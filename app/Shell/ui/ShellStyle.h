#pragma once

#include <QProxyStyle>

namespace quillmar {

// The application's widget style: Fusion, with Alt's keyboard route into the menu bar, flat scroll bars, and the menu
// bar's overflow arrow loaded when it is first drawn. Every menu bar builds that button (shown only when its menus do
// not fit) and asks for its icon at once, which costs the first window an icon-theme search and the loading of the
// image plug-ins before anything shows.
class ShellStyle : public QProxyStyle {
    Q_OBJECT

public:
    ShellStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
        const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
        QStyleHintReturn* returnData = nullptr) const override;
    // A tab widget's pages lie on the window's own colour, not on the lighter button shade, so the
    // text and links drawn for the window read on them too.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    // Scroll bars are flat: plain rectangles in the palette's colours, on Fusion's geometry. Fusion
    // draws them with gradients and outlines as tall as the bar, and Qt's raster engine splits every
    // such fill across the global thread pool and waits for it: tens of hand-overs at each repaint of
    // a list's bar, and a window thread held up whenever the pool's threads are busy or slow to start.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
};

} // namespace quillmar
