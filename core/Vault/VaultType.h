#pragma once

#include "base/EnumTable.h"

namespace quillmar {

// The kind of a vault item, stored as the payload's "type". Every item is of the one kind so far; the
// raw value is still checked where it is decoded strictly, so a kind added by a later version fails
// such a decode instead of passing for this one. Items know it as `VaultObject::VaultType`.
enum class VaultType { credBase };

template <>
inline constexpr auto enumTable<VaultType> = makeEnumTable<VaultType, QStringView>(
    u"VaultType", { { VaultType::credBase, u"credBase" } });

} // namespace quillmar
