#pragma once

#include <functional>

#include <QString>

namespace quillmar {

// What the settings need to know about the machine's biometrics, asked anew at each call. The
// composition root gives the two questions, answered by the account's biometric check, so that the
// settings do not depend on the account code.
struct BiometricProbe {
    // Whether the owner's biometrics can be checked on this machine now.
    std::function<bool()> isAvailable;
    // The display name of the machine's kind of biometry.
    std::function<QString()> biometryType;
};

} // namespace quillmar
