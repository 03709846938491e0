#pragma once

#include <QColor>
#include <QPalette>

#include "base/EnumTable.h"

namespace quillmar {

// Every colour the screens draw with: the seventeen named colours of the kit (raw value: the name
// screens and the log know them by), the list separator, the standard colours of the dark scheme the
// windows use, and the banner cards' fills (darker than the text colours of the same names, so that
// white text reads on them).
enum class ColorName {
    accentColor,
    qmGreenColor,
    qmPrimaryColor,
    qmPurpleDark,
    qmBlueColor,
    qmWarningColor,
    containerColor,
    buttonPrimaryDisabled,
    buttonPrimaryFill,
    buttonPrimaryPressed,
    buttonDestructiveDisabled,
    buttonDestructiveFill,
    buttonDestructivePressed,
    buttonSecondaryFill,
    buttonSecondaryPressed,
    inputContainerColor,
    mattBlackContainerColor,
    listSeparator,
    primary,
    secondary,
    red,
    orange,
    green,
    yellow,
    blue,
    disabledText,
    selection,
    bannerSuccess,
    bannerWarning,
    bannerError,
};

template <>
inline constexpr auto enumTable<ColorName> = makeEnumTable<ColorName, QStringView>(u"ColorName",
    { { ColorName::accentColor, u"AccentColor" }, { ColorName::qmGreenColor, u"QMGreenColor" },
        { ColorName::qmPrimaryColor, u"QMPrimaryColor" }, { ColorName::qmPurpleDark, u"QmPurpleDark" },
        { ColorName::qmBlueColor, u"QMBlueColor" }, { ColorName::qmWarningColor, u"QMWarningColor" },
        { ColorName::containerColor, u"containerColor" },
        { ColorName::buttonPrimaryDisabled, u"button/primary/disabled" },
        { ColorName::buttonPrimaryFill, u"button/primary/fill" },
        { ColorName::buttonPrimaryPressed, u"button/primary/pressed" },
        { ColorName::buttonDestructiveDisabled, u"button/destructive/disabled" },
        { ColorName::buttonDestructiveFill, u"button/destructive/fill" },
        { ColorName::buttonDestructivePressed, u"button/destructive/pressed" },
        { ColorName::buttonSecondaryFill, u"button/secondary/fill" },
        { ColorName::buttonSecondaryPressed, u"button/secondary/pressed" },
        { ColorName::inputContainerColor, u"inputContainerColor" },
        { ColorName::mattBlackContainerColor, u"mattBlackContainerColor" },
        { ColorName::listSeparator, u"listSeparator" }, { ColorName::primary, u"primary" },
        { ColorName::secondary, u"secondary" }, { ColorName::red, u"red" }, { ColorName::orange, u"orange" },
        { ColorName::green, u"green" }, { ColorName::yellow, u"yellow" }, { ColorName::blue, u"blue" },
        { ColorName::disabledText, u"disabledText" }, { ColorName::selection, u"selection" },
        { ColorName::bannerSuccess, u"banner/success" }, { ColorName::bannerWarning, u"banner/warning" },
        { ColorName::bannerError, u"banner/error" } });

// A colour of the table at an opacity, as the decisions of the buttons and labels give it.
struct Tint {
    ColorName name;
    qreal opacity = 1.0;

    friend bool operator==(const Tint&, const Tint&) = default;
};

QColor colorOf(ColorName name);
QColor colorOf(Tint tint);

// The least contrast the product's text keeps against what it is drawn on (WCAG AA, body text).
inline constexpr double MinimumTextContrast = 4.5;
// The least contrast a mark that is no text (an icon, a close mark) keeps against what it is drawn on.
inline constexpr double MinimumMarkContrast = 3.0;

// The WCAG contrast ratio of `foreground`, composited by its alpha over the opaque `background`,
// against that background: from 1 (no contrast) to 21 (black on white).
double contrastRatio(const QColor& foreground, const QColor& background);

// `tint` as the opaque colour it shows over `background`, its opacity raised only as far as text in it
// needs to keep `minimumRatio` there. A tint that cannot reach it even at full opacity is drawn full.
QColor legibleOn(Tint tint, const QColor& background, double minimumRatio = MinimumTextContrast);

// The dark palette of the product's windows, built from the same table.
QPalette darkPalette();

} // namespace quillmar
