#include "core/DesignKit/InitialIconStyle.h"

#include <array>

#include "core/DesignKit/PersonNameComponents.h"
#include "core/Foundation/Graphemes.h"

namespace quillmar {

QString InitialIconStyle::initialsOf(const QString& name)
{
    // The first character as a reader sees it: an accented letter keeps its accent, an emoji or a
    // flag stays whole.
    const auto firstOf = [](const QString& text) { return text.isEmpty() ? QString(u' ') : Graphemes::left(text, 1); };
    const auto components = PersonNameComponents::parse(name);
    if (!components) {
        return firstOf(name);
    }
    const QString given = components->givenName.isEmpty() ? firstOf(name) : firstOf(components->givenName);
    return given + firstOf(components->familyName);
}

ColorName InitialIconStyle::backgroundOf(int index)
{
    static constexpr std::array palette { ColorName::qmPurpleDark, ColorName::qmPrimaryColor, ColorName::qmGreenColor };
    constexpr int count = static_cast<int>(palette.size());
    return palette[static_cast<std::size_t>(((index % count) + count) % count)];
}

} // namespace quillmar
