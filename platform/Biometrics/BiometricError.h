#pragma once

#include "base/EnumTable.h"
#include "base/Error.h"

namespace quillmar::platform {

// Why a biometric check could not be made or did not pass. The codes keep the raw values that the
// product's biometric errors have always had, so logs stay comparable across platforms.
enum class BiometricErrorCode : int {
    authenticationFailed = -1, // the finger did not match
    userCancel = -2,
    systemCancel = -4, // the system ended the check (another client took the reader, the reader went away)
    biometryNotAvailable = -6, // no reader, no service, or no access to it
    biometryNotEnrolled = -7,
    biometryLockout = -8, // too many failed attempts
    appCancel = -9, // the application invalidated the check
    invalidContext = -10, // the context was invalidated before the check began
};

class BiometricError : public CodedError<BiometricErrorCode> {
public:
    explicit BiometricError(Code code);
};

} // namespace quillmar::platform

namespace quillmar {

// The text is the error's message.
template <>
inline constexpr auto enumTable<platform::BiometricErrorCode> = makeEnumTable<platform::BiometricErrorCode, int>(
    u"BiometricError",
    {
        { platform::BiometricErrorCode::authenticationFailed, -1, u"The fingerprint did not match." },
        { platform::BiometricErrorCode::userCancel, -2, u"Biometric authentication was cancelled." },
        { platform::BiometricErrorCode::systemCancel, -4, u"Biometric authentication was cancelled by the system." },
        { platform::BiometricErrorCode::biometryNotAvailable, -6,
            u"Biometric authentication is not available on this computer." },
        { platform::BiometricErrorCode::biometryNotEnrolled, -7, u"No fingerprint is enrolled on this computer." },
        { platform::BiometricErrorCode::biometryLockout, -8,
            u"Biometric authentication is locked after too many failed attempts." },
        { platform::BiometricErrorCode::appCancel, -9, u"Biometric authentication was ended by the application." },
        { platform::BiometricErrorCode::invalidContext, -10, u"The biometric check was already ended." },
    });

} // namespace quillmar
