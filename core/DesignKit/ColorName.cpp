#include "core/DesignKit/ColorName.h"

#include <algorithm>
#include <cmath>

namespace quillmar {

namespace {

// The relative luminance of an opaque sRGB colour.
double luminance(const QColor& color)
{
    const auto linear = [](float channel) {
        const double c = channel;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// `foreground` over the opaque `background`, blended per channel as the painter draws it.
QColor composited(const QColor& foreground, const QColor& background)
{
    const QColor fg = foreground.toRgb();
    const QColor bg = background.toRgb();
    const float alpha = fg.alphaF();
    const auto blend = [alpha](float over, float under) { return alpha * over + (1.0f - alpha) * under; };
    return QColor::fromRgbF(
        blend(fg.redF(), bg.redF()), blend(fg.greenF(), bg.greenF()), blend(fg.blueF(), bg.blueF()), 1.0f);
}

} // namespace

QColor colorOf(ColorName name)
{
    switch (name) {
    case ColorName::accentColor:
        return QColor(0x9d, 0x8c, 0xff);
    // The letter and initial icons draw the primary text on these three: each is deep enough for it
    // to read at 4.5:1.
    case ColorName::qmGreenColor:
        return QColor(0x1f, 0x7a, 0x52);
    case ColorName::qmPrimaryColor:
        return QColor(0x50, 0x5d, 0xe3);
    case ColorName::qmPurpleDark:
        return QColor(0x4a, 0x2f, 0x85);
    case ColorName::qmBlueColor:
        // A frozen key's status is written in it on the backdrop's glow (#2d2552), where it must read
        // at 4.5:1.
        return QColor(0x55, 0x9c, 0xf5);
    case ColorName::qmWarningColor:
        return QColor(0xf0, 0xa2, 0x2e);
    case ColorName::containerColor:
        return QColor(0x1d, 0x1d, 0x22);
    case ColorName::buttonPrimaryDisabled:
        return QColor(0x3b, 0x3c, 0x4d);
    case ColorName::buttonPrimaryFill:
        // A shade under the brand colour, so that the primary label reads at 4.5:1 on it.
        return QColor(0x50, 0x5d, 0xe3);
    case ColorName::buttonPrimaryPressed:
        return QColor(0x41, 0x4c, 0xc0);
    case ColorName::buttonDestructiveDisabled:
        return QColor(0x4d, 0x2d, 0x2d);
    case ColorName::buttonDestructiveFill:
        // Deep enough for the primary label to read at 4.5:1.
        return QColor(0xb8, 0x3a, 0x35);
    case ColorName::buttonDestructivePressed:
        return QColor(0xa1, 0x31, 0x2d);
    case ColorName::buttonSecondaryFill:
        return QColor(0x3a, 0x3a, 0x42);
    case ColorName::buttonSecondaryPressed:
        return QColor(0x2b, 0x2b, 0x31);
    case ColorName::inputContainerColor:
        return QColor(0x2a, 0x2a, 0x31);
    case ColorName::mattBlackContainerColor:
        return QColor(0x15, 0x15, 0x18);
    case ColorName::listSeparator:
        // An opaque grey of exactly 0.3 on each sRGB channel, as the rows and detail borders expect.
        return QColor::fromRgbF(0.3f, 0.3f, 0.3f, 1.0f);
    case ColorName::primary:
        return QColor(0xf0, 0xf0, 0xf4);
    case ColorName::secondary:
        return QColor(0x9e, 0x9e, 0xa8);
    case ColorName::red:
        // Text in red (inline errors, destructive links) reads on every dark container.
        return QColor(0xff, 0x6b, 0x63);
    case ColorName::orange:
        return QColor(0xef, 0x8f, 0x2c);
    case ColorName::green:
        return QColor(0x3c, 0xb8, 0x5c);
    case ColorName::yellow:
        return QColor(0xf2, 0xc9, 0x26);
    case ColorName::blue:
        // Links and web addresses: light enough to read at 4.5:1 on every dark container.
        return QColor(0x40, 0x9c, 0xff);
    case ColorName::disabledText:
        // Also an inactive window's links, which stay usable: they read at 4.5:1 on the input container.
        return QColor(0x94, 0x94, 0x9c);
    case ColorName::selection:
        // Deep enough for the primary text and a selected row's status line to read on it.
        return QColor(0x41, 0x4c, 0xc0);
    case ColorName::bannerSuccess:
        return QColor(0x1e, 0x7b, 0x3e);
    case ColorName::bannerWarning:
        return QColor(0xa3, 0x4f, 0x00);
    case ColorName::bannerError:
        return QColor(0xc2, 0x33, 0x2b);
    }
    return {};
}

QColor colorOf(Tint tint)
{
    QColor color = colorOf(tint.name);
    color.setAlphaF(static_cast<float>(color.alphaF() * tint.opacity));
    return color;
}

double contrastRatio(const QColor& foreground, const QColor& background)
{
    const double over = luminance(composited(foreground, background));
    const double under = luminance(background);
    return (std::max(over, under) + 0.05) / (std::min(over, under) + 0.05);
}

QColor legibleOn(Tint tint, const QColor& background, double minimumRatio)
{
    // In hundredths, from the asked opacity up: the first that reads is the faintest that does.
    for (int percent = static_cast<int>(std::ceil(tint.opacity * 100.0)); percent < 100; ++percent) {
        const QColor candidate = composited(colorOf(Tint { tint.name, percent / 100.0 }), background);
        if (contrastRatio(candidate, background) >= minimumRatio) {
            return candidate;
        }
    }
    return composited(colorOf(tint.name), background);
}

QPalette darkPalette()
{
    QPalette palette;
    const QColor window = colorOf(ColorName::containerColor);
    const QColor text = colorOf(ColorName::primary);
    const QColor input = colorOf(ColorName::inputContainerColor);
    const QColor accent = colorOf(ColorName::accentColor);
    for (const auto group : { QPalette::Active, QPalette::Inactive }) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, input);
        palette.setColor(group, QPalette::AlternateBase, colorOf(ColorName::mattBlackContainerColor));
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, colorOf(ColorName::buttonSecondaryFill));
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, colorOf(ColorName::red));
        palette.setColor(group, QPalette::Highlight, colorOf(ColorName::selection));
        palette.setColor(group, QPalette::HighlightedText, text);
        palette.setColor(group, QPalette::Link, accent);
        palette.setColor(group, QPalette::PlaceholderText, colorOf(ColorName::secondary));
        palette.setColor(group, QPalette::ToolTipBase, input);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::Mid, colorOf(ColorName::listSeparator));
    }
    // An inactive window keeps its selection visible, in a quiet grey instead of the active window's
    // accent, on which the primary and the secondary text still read.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x36, 0x36, 0x3d));
    const QColor disabled = colorOf(ColorName::disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Window, window);
    palette.setColor(QPalette::Disabled, QPalette::Base, input);
    palette.setColor(QPalette::Disabled, QPalette::Button, colorOf(ColorName::buttonSecondaryFill));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabled);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, disabled);
    return palette;
}

} // namespace quillmar
