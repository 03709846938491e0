#pragma once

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

    static QString message(Code code);
};

} // namespace quillmar::platform
