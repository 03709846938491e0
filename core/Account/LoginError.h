#pragma once

#include <array>
#include <utility>

#include "core/Networking/StatusCodeError.h"

namespace quillmar {

// The codes of the authentication operations and of the login and e-mail look-up requests.
enum class LoginErrorCode {
    InvalidEmail = -21,
    InvalidPassword = -22,
    UnconfirmedEmail = -25,
    EmailAssociatedWithDifferentAccount = -31,
    NoPasswordSet = -37,
};

class LoginError : public StatusCodeError<LoginError, LoginErrorCode> {
public:
    using StatusCodeError::StatusCodeError;

    static constexpr QStringView Title = u"Login Error";
    static constexpr std::array<std::pair<Code, QStringView>, 5> Descriptions{{
        {Code::InvalidEmail, u"Invalid Email"},
        {Code::InvalidPassword, u"Invalid Password"},
        {Code::UnconfirmedEmail, u"Unconfirmed Email"},
        {Code::EmailAssociatedWithDifferentAccount, u"Email Associated with Different Account"},
        {Code::NoPasswordSet, u"No Password Set"},
    }};
};

} // namespace quillmar
