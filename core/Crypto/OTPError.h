#pragma once

#include "base/EnumTable.h"
#include "base/Error.h"

namespace quillmar {

enum class OTPErrorCode {
    unknownOTPType,
    unsupportedAlgorithm,
    invalidURI,
    invalidSecret,
    invalidOTPParams,
    failedToGenerateOTP,
};

// The raw value is the code's number. The first two texts are followed by the error's payload.
template <>
inline constexpr auto enumTable<OTPErrorCode> = makeEnumTable<OTPErrorCode, int>(u"OTPError",
    {
        { OTPErrorCode::unknownOTPType, 0, u"Unknown OTP type: " },
        { OTPErrorCode::unsupportedAlgorithm, 1, u"Unsupported algorithm: " },
        { OTPErrorCode::invalidURI, 2, u"Invalid URI" },
        { OTPErrorCode::invalidSecret, 3, u"Invalid secret" },
        { OTPErrorCode::invalidOTPParams, 4, u"Invalid OTP parameters" },
        { OTPErrorCode::failedToGenerateOTP, 5, u"Failed to generate OTP" },
    });

// Why a one-time-password text cannot be used. The payload (the URI's type or algorithm) is part
// of the text; the secret never is.
class OTPError : public CodedError<OTPErrorCode> {
public:
    explicit OTPError(Code code, const QString& payload = {});

    static OTPError unknownOTPType(const QString& type) { return OTPError(Code::unknownOTPType, type); }
    static OTPError unsupportedAlgorithm(const QString& value) { return OTPError(Code::unsupportedAlgorithm, value); }

    QString errorDescription() const { return userMessage(); }
};

} // namespace quillmar
