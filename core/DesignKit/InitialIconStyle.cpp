#include "core/DesignKit/InitialIconStyle.h"

#include <array>

#include "core/DesignKit/PersonNameComponents.h"

namespace quillmar {

QString InitialIconStyle::initialsOf(const QString& name)
{
    const auto firstOf = [](const QString& text) { return text.isEmpty() ? QString(u' ') : text.left(1); };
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
