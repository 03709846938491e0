#pragma once

#include <array>
#include <utility>

#include "core/Networking/StatusCodeError.h"

namespace quillmar {

// The codes of the event-logging and public-key requests and of the set-up requests.
enum class SetupErrorCode {
    UserNotLoggedIn = -24,
    OwnedByDifferentAccount = -42,
    UnknownKey = -62,
    UnknownLock = -65,
    TooManySN = -84,
};

class SetupError : public StatusCodeError<SetupError, SetupErrorCode> {
public:
    using StatusCodeError::StatusCodeError;

    static constexpr QStringView Title = u"Setup Error";
    static constexpr std::array<std::pair<Code, QStringView>, 5> Descriptions{{
        {Code::UserNotLoggedIn, u"User Not Logged In"},
        {Code::OwnedByDifferentAccount, u"The Account is owned by Different Account"},
        {Code::UnknownKey, u"Unknown Key"},
        {Code::UnknownLock, u"Unknown Lock"},
        {Code::TooManySN, u"Too Many Serial Number"},
    }};
};

} // namespace quillmar
