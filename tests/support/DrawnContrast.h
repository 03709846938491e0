#pragma once

#include <optional>

#include <QColor>
#include <QImage>
#include <QRect>

namespace quillmar::test {

// The most common colour of `area` in `drawn`: what text there is drawn on.
QColor commonColour(const QImage& drawn, const QRect& area);

// The WCAG contrast of the text drawn in `area` of `drawn`: its most contrasting pixel against
// `background`, by default the area's most common colour.
double drawnContrast(const QImage& drawn, const QRect& area, std::optional<QColor> background = std::nullopt);

} // namespace quillmar::test
