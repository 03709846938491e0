#include "platform/Location/LocationMonitorFactory.h"

#include <QLoggingCategory>

#include "platform/Location/linux/UnavailableLocationMonitor.h"

Q_LOGGING_CATEGORY(lcLocationFactory, "com.quillmar.quillmarGo.Location")

namespace quillmar::platform {

std::unique_ptr<LocationMonitor> makeLocationMonitor()
{
    qCInfo(lcLocationFactory, "Location: none; this system offers no region monitoring, so no region is reported on");
    return std::make_unique<UnavailableLocationMonitor>();
}

} // namespace quillmar::platform
