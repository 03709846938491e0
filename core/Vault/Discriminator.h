#pragma once

#include <optional>

#include <QStringView>

#include "base/EnumTable.h"

namespace quillmar {

// The key a stored key record is first opened by, to read its kind before the kind's class decodes it
// in full. Only the exact text "type" names it; no integer does.
enum class Discriminator { type };

inline std::optional<Discriminator> discriminatorFromIntValue(int)
{
    return std::nullopt;
}

} // namespace quillmar

template <>
inline constexpr auto
    quillmar::enumTable<quillmar::Discriminator> = quillmar::makeEnumTable<quillmar::Discriminator, QStringView>(
        u"Discriminator", { { quillmar::Discriminator::type, u"type", u"type" } });
