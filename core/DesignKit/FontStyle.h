#pragma once

#include <QFont>

#include "base/EnumTable.h"

namespace quillmar {

// The nine text looks of the product. Each is one platform text style at one weight; `headline` is
// the third-level title in bold, not a headline style of its own.
enum class FontStyle { largeTitle, title, headline, subheadline, body, bold, semibold, callout, footnote };

template <>
inline constexpr auto enumTable<FontStyle> = makeEnumTable<FontStyle, int>(u"FontStyle",
    { { FontStyle::largeTitle, 0, u"largeTitle" }, { FontStyle::title, 1, u"title" },
        { FontStyle::headline, 2, u"headline" }, { FontStyle::subheadline, 3, u"subheadline" },
        { FontStyle::body, 4, u"body" }, { FontStyle::bold, 5, u"bold" }, { FontStyle::semibold, 6, u"semibold" },
        { FontStyle::callout, 7, u"callout" }, { FontStyle::footnote, 8, u"footnote" } });

// The platform text styles the font styles are drawn from; each is a size relative to the body text.
enum class TextStyle { largeTitle, title, title3, subheadline, body, callout, footnote };

template <>
inline constexpr auto enumTable<TextStyle> = makeEnumTable<TextStyle, int>(u"TextStyle",
    { { TextStyle::largeTitle, 26, u"largeTitle" }, { TextStyle::title, 22, u"title" },
        { TextStyle::title3, 15, u"title3" }, { TextStyle::subheadline, 11, u"subheadline" },
        { TextStyle::body, 13, u"body" }, { TextStyle::callout, 12, u"callout" },
        { TextStyle::footnote, 10, u"footnote" } });

TextStyle textStyleOf(FontStyle style);
QFont::Weight weightOf(FontStyle style);

// The point size of `style` when the body text is `bodyPointSize` (the sizes above are for a body of
// 13 points, and scale with the application font).
qreal pointSizeOf(TextStyle style, qreal bodyPointSize);

// `applicationFont` turned into `style`: its family kept, the style's size and weight set.
QFont fontFor(FontStyle style, const QFont& applicationFont);

} // namespace quillmar
