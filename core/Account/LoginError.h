#pragma once

#include "base/EnumTable.h"
#include "core/Networking/StatusCodeError.h"

namespace quillmar {

// The codes of the authentication operations and of the login and e-mail look-up requests.
enum class LoginErrorCode {
    invalidEmail,
    invalidPassword,
    unconfirmedEmail,
    emailAssociatedWithDifferentAccount,
    noPasswordSet,
};

// Each code's raw value is the service's status code; its text is the error's description.
template <>
inline constexpr auto enumTable<LoginErrorCode> = makeEnumTable<LoginErrorCode, int>(u"LoginErrorCode",
    {
        { LoginErrorCode::invalidEmail, -21, u"Invalid Email" },
        { LoginErrorCode::invalidPassword, -22, u"Invalid Password" },
        { LoginErrorCode::unconfirmedEmail, -25, u"Unconfirmed Email" },
        { LoginErrorCode::emailAssociatedWithDifferentAccount, -31, u"Email Associated with Different Account" },
        { LoginErrorCode::noPasswordSet, -37, u"No Password Set" },
    });

class LoginError : public StatusCodeError<LoginError, LoginErrorCode> {
public:
    using StatusCodeError::StatusCodeError;

    static constexpr QStringView Title = u"Login Error";
};

} // namespace quillmar
