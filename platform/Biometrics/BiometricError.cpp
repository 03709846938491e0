#include "platform/Biometrics/BiometricError.h"

namespace quillmar::platform {

BiometricError::BiometricError(Code code)
    : CodedError(code, message(code))
{
}

QString BiometricError::message(Code code)
{
    switch (code) {
    case Code::authenticationFailed:
        return QStringLiteral("The fingerprint did not match.");
    case Code::userCancel:
        return QStringLiteral("Biometric authentication was cancelled.");
    case Code::systemCancel:
        return QStringLiteral("Biometric authentication was cancelled by the system.");
    case Code::biometryNotAvailable:
        return QStringLiteral("Biometric authentication is not available on this computer.");
    case Code::biometryNotEnrolled:
        return QStringLiteral("No fingerprint is enrolled on this computer.");
    case Code::biometryLockout:
        return QStringLiteral("Biometric authentication is locked after too many failed attempts.");
    case Code::appCancel:
        return QStringLiteral("Biometric authentication was ended by the application.");
    case Code::invalidContext:
        return QStringLiteral("The biometric check was already ended.");
    }
    return QStringLiteral("Biometric authentication failed.");
}

} // namespace quillmar::platform
