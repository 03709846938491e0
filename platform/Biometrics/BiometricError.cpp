#include "platform/Biometrics/BiometricError.h"

namespace quillmar::platform {

namespace {

// A code from outside the table (a backend's own number) still gets a message.
QString messageOf(BiometricErrorCode code)
{
    const QString text = enumText(code);
    return text.isEmpty() ? QStringLiteral("Biometric authentication failed.") : text;
}

} // namespace

BiometricError::BiometricError(Code code)
    : CodedError(code, messageOf(code))
{
}

} // namespace quillmar::platform
