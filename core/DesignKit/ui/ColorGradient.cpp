#include "core/DesignKit/ui/ColorGradient.h"

#include <cmath>

namespace quillmar {

QColor gradientTopOf(const QColor& color)
{
    // A third of the way to white: plainly lighter on the dark panels, still the same hue.
    constexpr double Lift = 1.0 / 3.0;
    const auto lift = [](int channel) { return int(std::lround(channel + (255 - channel) * Lift)); };
    return QColor(lift(color.red()), lift(color.green()), lift(color.blue()), color.alpha());
}

QLinearGradient gradientOf(const QColor& color, QPointF top, QPointF bottom)
{
    QLinearGradient gradient(top, bottom);
    gradient.setColorAt(0, gradientTopOf(color));
    gradient.setColorAt(1, color);
    return gradient;
}

} // namespace quillmar
