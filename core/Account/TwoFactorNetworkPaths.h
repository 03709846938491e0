#pragma once

#include <QStringView>

#include "base/EnumTable.h"

namespace quillmar {

// The two-factor PIN endpoints, each named by the text after "/api/".
enum class TwoFactorNetworkPaths {
    enabled,
    check,
    set,
};

template <>
inline constexpr auto enumTable<TwoFactorNetworkPaths> = makeEnumTable<TwoFactorNetworkPaths, QStringView>(
    u"TwoFactorNetworkPaths",
    { { TwoFactorNetworkPaths::enabled, u"2fa/enabled" }, { TwoFactorNetworkPaths::check, u"2fa/check" },
        { TwoFactorNetworkPaths::set, u"2fa/set" } });

} // namespace quillmar
