#include "tests/support/DrawnContrast.h"

#include <algorithm>
#include <cstdlib>

#include <QHash>

#include "core/DesignKit/ColorName.h"

namespace quillmar::test {

QColor commonColour(const QImage& drawn, const QRect& area)
{
    const QRect inside = area.intersected(drawn.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            ++counts[drawn.pixel(x, y)];
        }
    }
    if (counts.isEmpty()) {
        return {};
    }
    return QColor::fromRgb(std::max_element(counts.cbegin(), counts.cend()).key());
}

QColor drawnTextColour(const QImage& drawn, const QRect& area, std::optional<QColor> background)
{
    const QRect inside = area.intersected(drawn.rect());
    const QColor behind = background.value_or(commonColour(drawn, inside));
    QColor text = behind;
    double best = 1.0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            if (const double contrast = contrastRatio(pixel, behind); contrast > best) {
                best = contrast;
                text = pixel;
            }
        }
    }
    return text;
}

double drawnContrast(const QImage& drawn, const QRect& area, std::optional<QColor> background)
{
    const QRect inside = area.intersected(drawn.rect());
    const QColor behind = background.value_or(commonColour(drawn, inside));
    return contrastRatio(drawnTextColour(drawn, inside, behind), behind);
}

bool nearColour(const QColor& drawn, const QColor& wanted, int tolerance)
{
    return std::abs(drawn.red() - wanted.red()) <= tolerance && std::abs(drawn.green() - wanted.green()) <= tolerance
        && std::abs(drawn.blue() - wanted.blue()) <= tolerance;
}

} // namespace quillmar::test
