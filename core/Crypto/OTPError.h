#pragma once

#include "base/Error.h"

namespace quillmar {

enum class OTPErrorCode {
    UnknownOTPType,
    UnsupportedAlgorithm,
    InvalidURI,
    InvalidSecret,
    InvalidOTPParams,
    FailedToGenerateOTP,
};

// Why a one-time-password text cannot be used. The payload (the URI's type or algorithm) is part
// of the text; the secret never is.
class OTPError : public CodedError<OTPErrorCode> {
public:
    explicit OTPError(Code code, const QString& payload = {});

    static OTPError unknownOTPType(const QString& type) { return OTPError(Code::UnknownOTPType, type); }
    static OTPError unsupportedAlgorithm(const QString& value) { return OTPError(Code::UnsupportedAlgorithm, value); }

    QString errorDescription() const { return userMessage(); }
};

} // namespace quillmar
