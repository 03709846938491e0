#include "core/PasswordScreens/WebsiteIconLetters.h"

#include <array>

#include <QTextBoundaryFinder>

#include "core/PasswordScreens/FieldViewText.h"

namespace quillmar {

QString WebsiteIconLetters::letters(const QString& label)
{
    // Two user-perceived characters (a letter with its accents, an emoji with its modifiers).
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, label);
    qsizetype end = 0;
    for (int count = 0; count < 2; ++count) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0) {
            break;
        }
        end = next;
    }
    return FieldViewText::capitalized(label.left(end));
}

ColorName WebsiteIconLetters::color(const QString& label)
{
    static constexpr std::array<ColorName, 3> Palette { ColorName::qmPurpleDark, ColorName::qmPrimaryColor,
        ColorName::qmGreenColor };
    qint64 sum = 0;
    for (const char32_t scalar : label.toUcs4()) {
        sum += static_cast<qint64>(scalar);
    }
    return Palette.at(static_cast<std::size_t>(sum % static_cast<qint64>(Palette.size())));
}

} // namespace quillmar
