#include "core/PasswordScreens/WebsiteIconLetters.h"

#include <array>

#include "core/Foundation/Graphemes.h"

namespace quillmar {

QString WebsiteIconLetters::letters(const QString& label)
{
    return Graphemes::capitalizedWords(Graphemes::left(label, 2));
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
