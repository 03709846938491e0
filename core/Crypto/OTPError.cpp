#include "core/Crypto/OTPError.h"

namespace quillmar {

namespace {

QString describe(OTPErrorCode code, const QString& payload)
{
    switch (code) {
    case OTPErrorCode::UnknownOTPType:
        return QStringLiteral("Unknown OTP type: ") + payload;
    case OTPErrorCode::UnsupportedAlgorithm:
        return QStringLiteral("Unsupported algorithm: ") + payload;
    case OTPErrorCode::InvalidURI:
        return QStringLiteral("Invalid URI");
    case OTPErrorCode::InvalidSecret:
        return QStringLiteral("Invalid secret");
    case OTPErrorCode::InvalidOTPParams:
        return QStringLiteral("Invalid OTP parameters");
    case OTPErrorCode::FailedToGenerateOTP:
        return QStringLiteral("Failed to generate OTP");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace

OTPError::OTPError(Code code, const QString& payload)
    : CodedError(code, describe(code, payload))
{
}

} // namespace quillmar
