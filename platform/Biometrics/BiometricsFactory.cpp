#include "platform/Biometrics/BiometricsFactory.h"

#include "core/Foundation/QMLogger.h"
#include "platform/Biometrics/memory/MemoryBiometrics.h"

namespace quillmar::platform {

std::shared_ptr<BiometricContext> makeBiometricContext()
{
    static const bool logged = [] {
        QMLogger::generic().info(u"Biometrics backend: none (no reader)");
        return true;
    }();
    Q_UNUSED(logged);
    // A reader that reports itself missing: every check fails as on a machine without biometry.
    static const auto reader = std::make_shared<MemoryBiometrics>();
    return reader->makeContext();
}

} // namespace quillmar::platform
