#pragma once

#include <memory>

#include "platform/Biometrics/BiometricContext.h"

namespace quillmar::platform {

// A new context on the machine's biometric reader; the first call logs the backend and whether its
// bus is reachable.
std::unique_ptr<BiometricContext> makeBiometricContext();

} // namespace quillmar::platform
