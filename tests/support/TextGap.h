#pragma once

#include <QImage>
#include <QLabel>
#include <QLayout>

#include "tests/support/DrawnContrast.h"

namespace quillmar::test {

// The layout that places `widget` among its siblings; none for a widget outside any layout.
inline QLayout* layoutHolding(const QWidget& widget)
{
    QWidget* parent = widget.parentWidget();
    if (!parent) {
        return nullptr;
    }
    QList<QLayout*> layouts = parent->findChildren<QLayout*>();
    if (parent->layout()) {
        layouts.prepend(parent->layout());
    }
    for (QLayout* layout : layouts) {
        if (layout->indexOf(&widget) >= 0) {
            return layout;
        }
    }
    return nullptr;
}

// The shown widget that the layout holding `widget` places next after it: in a column, the one below.
inline QWidget* widgetBelow(const QWidget& widget)
{
    QLayout* layout = layoutHolding(widget);
    if (!layout) {
        return nullptr;
    }
    for (int at = layout->indexOf(&widget) + 1; at < layout->count(); ++at) {
        QWidget* next = layout->itemAt(at)->widget();
        if (next && next->isVisible()) {
            return next;
        }
    }
    return nullptr;
}

// How many pixels lie between the lowest drawn row of `label`'s text and the top of `below`, as a
// person sees the gap: from the ink, not from the label's edge.
inline int gapUnderText(QLabel& label, const QWidget& below)
{
    const QImage drawn = label.grab().toImage();
    const QColor background = commonColour(drawn, drawn.rect());
    int inkBottom = -1;
    for (int y = drawn.height() - 1; y >= 0 && inkBottom < 0; --y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (!nearColour(drawn.pixelColor(x, y), background, 24)) {
                inkBottom = y;
                break;
            }
        }
    }
    const int labelTop = label.mapTo(label.window(), QPoint(0, 0)).y();
    const int belowTop = below.mapTo(below.window(), QPoint(0, 0)).y();
    return belowTop - (labelTop + inkBottom + 1);
}

} // namespace quillmar::test
