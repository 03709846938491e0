#pragma once

#include <QStringView>

#include "base/EnumTable.h"

namespace quillmar {

// The account endpoints that need no vault session, each named by the text after "/api/".
enum class AuthenticationNetworkPaths {
    login,
    // `register` is a keyword, hence the trailing underscore.
    register_,
    sendLowBattery,
    resendConfirmation,
    getUserId,
};

template <>
inline constexpr auto enumTable<AuthenticationNetworkPaths> = makeEnumTable<AuthenticationNetworkPaths, QStringView>(
    u"AuthenticationNetworkPaths",
    { { AuthenticationNetworkPaths::login, u"login" }, { AuthenticationNetworkPaths::register_, u"register" },
        { AuthenticationNetworkPaths::sendLowBattery, u"send-low-battery-email" },
        { AuthenticationNetworkPaths::resendConfirmation, u"resend-conf-email" },
        { AuthenticationNetworkPaths::getUserId, u"get-user-id" } });

} // namespace quillmar
