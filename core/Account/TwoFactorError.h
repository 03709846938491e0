#pragma once

#include "base/EnumTable.h"
#include "core/Networking/StatusCodeError.h"

namespace quillmar {

// The codes of the two-factor PIN requests.
enum class TwoFactorErrorCode {
    invalidPin,
    noPinSet,
};

// Each code's raw value is the service's status code; its text is the error's description.
template <>
inline constexpr auto enumTable<TwoFactorErrorCode> = makeEnumTable<TwoFactorErrorCode, int>(u"TwoFactorErrorCode",
    {
        { TwoFactorErrorCode::invalidPin, -222, u"Invalid PIN" },
        { TwoFactorErrorCode::noPinSet, -225, u"PIN is not set up" },
    });

class TwoFactorError : public StatusCodeError<TwoFactorError, TwoFactorErrorCode> {
public:
    using StatusCodeError::StatusCodeError;

    static constexpr QStringView Title = u"TwoFactor Error";
};

} // namespace quillmar
