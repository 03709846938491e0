#include "platform/Location/linux/UnavailableLocationMonitor.h"

#include <atomic>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUnavailableLocation, "com.quillmar.quillmarGo.Location")

namespace quillmar::platform {

namespace {
std::atomic_bool s_unavailableLocationLogged = false;
} // namespace

void UnavailableLocationMonitor::startMonitoring(const CircularRegion& region)
{
    if (!s_unavailableLocationLogged.exchange(true)) {
        qCInfo(lcUnavailableLocation, "Region monitoring is not available on this system; region %s is not watched",
            qUtf8Printable(region.identifier));
    }
}

} // namespace quillmar::platform
