#include "core/Crypto/OTPError.h"

namespace quillmar {

namespace {

// Only the codes that carry a payload show it.
bool showsPayload(OTPErrorCode code)
{
    return code == OTPErrorCode::unknownOTPType || code == OTPErrorCode::unsupportedAlgorithm;
}

} // namespace

OTPError::OTPError(Code code, const QString& payload)
    : CodedError(code, showsPayload(code) ? enumText(code) + payload : enumText(code))
{
}

} // namespace quillmar
