#pragma once

#include <optional>

#include <QColor>
#include <QImage>
#include <QRect>

namespace quillmar::test {

// The most common colour of `area` in `drawn`: what text there is drawn on.
QColor commonColour(const QImage& drawn, const QRect& area);

// The colour of the text drawn in `area` of `drawn`: its pixel most contrasting with `background`, by
// default the area's most common colour (which it is when nothing contrasts).
QColor drawnTextColour(const QImage& drawn, const QRect& area, std::optional<QColor> background = std::nullopt);

// The WCAG contrast of the text drawn in `area` of `drawn`: its most contrasting pixel against
// `background`, by default the area's most common colour.
double drawnContrast(const QImage& drawn, const QRect& area, std::optional<QColor> background = std::nullopt);

// Whether `drawn` is `wanted` but for antialiasing and rounding: each channel within `tolerance`.
bool nearColour(const QColor& drawn, const QColor& wanted, int tolerance = 6);

} // namespace quillmar::test
