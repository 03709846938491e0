#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPointF>

namespace quillmar {

// A colour's standard gradient, which the charts stroke their lines with: a lighter shade of the
// colour at `top`, the colour itself at `bottom` (in the coordinates of what it paints). A line drawn
// with it brightens as it climbs; a flat one keeps one shade along its length.
QLinearGradient gradientOf(const QColor& color, QPointF top, QPointF bottom);

// The shade a gradient of `color` starts from at its top.
QColor gradientTopOf(const QColor& color);

} // namespace quillmar
