#include "core/DesignKit/FontStyle.h"

namespace quillmar {

TextStyle textStyleOf(FontStyle style)
{
    switch (style) {
    case FontStyle::largeTitle:
        return TextStyle::largeTitle;
    case FontStyle::title:
        return TextStyle::title;
    case FontStyle::headline:
        return TextStyle::title3;
    case FontStyle::subheadline:
        return TextStyle::subheadline;
    case FontStyle::body:
    case FontStyle::bold:
    case FontStyle::semibold:
        return TextStyle::body;
    case FontStyle::callout:
        return TextStyle::callout;
    case FontStyle::footnote:
        return TextStyle::footnote;
    }
    return TextStyle::body;
}

QFont::Weight weightOf(FontStyle style)
{
    switch (style) {
    case FontStyle::largeTitle:
    case FontStyle::title:
    case FontStyle::headline:
    case FontStyle::bold:
        return QFont::Bold;
    case FontStyle::semibold:
        return QFont::DemiBold;
    case FontStyle::subheadline:
    case FontStyle::body:
    case FontStyle::callout:
    case FontStyle::footnote:
        return QFont::Normal;
    }
    return QFont::Normal;
}

qreal pointSizeOf(TextStyle style, qreal bodyPointSize)
{
    constexpr qreal referenceBody = rawValue(TextStyle::body);
    return rawValue(style) * bodyPointSize / referenceBody;
}

QFont fontFor(FontStyle style, const QFont& applicationFont)
{
    QFont font = applicationFont;
    const qreal body = applicationFont.pointSizeF() > 0 ? applicationFont.pointSizeF() : rawValue(TextStyle::body);
    font.setPointSizeF(pointSizeOf(textStyleOf(style), body));
    font.setWeight(weightOf(style));
    return font;
}

} // namespace quillmar
