#include "platform/Biometrics/BiometricsFactory.h"

#include <QDBusConnection>

#include "base/QMLogger.h"
#include "platform/Biometrics/linux/FprintdBiometricContext.h"

namespace quillmar::platform {

std::unique_ptr<BiometricContext> makeBiometricContext()
{
    // fprintd is the reader service of Linux desktops; without it (or without a system bus) the
    // context reports biometry as unavailable, as on a machine without a reader.
    QDBusConnection bus = QDBusConnection::systemBus();
    static const bool logged = [&bus] {
        QMLogger::generic().info(u"Biometrics backend: fprintd, system bus %{public}s",
            { bus.isConnected() ? QStringLiteral("connected") : QStringLiteral("unavailable") });
        return true;
    }();
    Q_UNUSED(logged);
    return std::make_unique<FprintdBiometricContext>(bus);
}

} // namespace quillmar::platform
