#pragma once

#include <memory>

#include "platform/Biometrics/BiometricContext.h"

namespace quillmar::platform {

// A new context on the machine's biometric reader.
std::shared_ptr<BiometricContext> makeBiometricContext();

} // namespace quillmar::platform
