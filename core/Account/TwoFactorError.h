#pragma once

#include <array>
#include <utility>

#include "core/Networking/StatusCodeError.h"

namespace quillmar {

// The codes of the two-factor PIN requests.
enum class TwoFactorErrorCode {
    InvalidPin = -222,
    NoPinSet = -225,
};

class TwoFactorError : public StatusCodeError<TwoFactorError, TwoFactorErrorCode> {
public:
    using StatusCodeError::StatusCodeError;

    static constexpr QStringView Title = u"TwoFactor Error";
    static constexpr std::array<std::pair<Code, QStringView>, 2> Descriptions{{
        {Code::InvalidPin, u"Invalid PIN"},
        {Code::NoPinSet, u"PIN is not set up"},
    }};
};

} // namespace quillmar
