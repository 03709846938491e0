#pragma once

#include "base/EnumTable.h"
#include "core/Networking/StatusCodeError.h"

namespace quillmar {

// The codes of the event-logging and public-key requests and of the set-up requests.
enum class SetupErrorCode {
    userNotLoggedIn,
    ownedByDifferentAccount,
    unknownKey,
    unknownLock,
    tooManySN,
};

// Each code's raw value is the service's status code; its text is the error's description.
template <>
inline constexpr auto enumTable<SetupErrorCode> = makeEnumTable<SetupErrorCode, int>(u"SetupErrorCode",
    {
        { SetupErrorCode::userNotLoggedIn, -24, u"User Not Logged In" },
        { SetupErrorCode::ownedByDifferentAccount, -42, u"The Account is owned by Different Account" },
        { SetupErrorCode::unknownKey, -62, u"Unknown Key" },
        { SetupErrorCode::unknownLock, -65, u"Unknown Lock" },
        { SetupErrorCode::tooManySN, -84, u"Too Many Serial Number" },
    });

class SetupError : public StatusCodeError<SetupError, SetupErrorCode> {
public:
    using StatusCodeError::StatusCodeError;

    static constexpr QStringView Title = u"Setup Error";
};

} // namespace quillmar
