#include "platform/Session/SleepLockEventsFactory.h"

#include <QLoggingCategory>

#include "platform/Session/linux/DBusSleepLockEvents.h"
#include "platform/Session/memory/ManualSleepLockEvents.h"

Q_LOGGING_CATEGORY(lcSessionEvents, "com.quillmar.quillmarGo.Session")

namespace quillmar::platform {

std::shared_ptr<SleepLockEvents> SleepLockEventsFactory::create()
{
    auto events = std::make_shared<DBusSleepLockEvents>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    if (events->isAvailable()) {
        qCInfo(lcSessionEvents, "Sleep and lock events from D-Bus: %s",
            qUtf8Printable(events->connectedSources().join(QStringLiteral(", "))));
        return events;
    }
    qCWarning(lcSessionEvents, "No D-Bus bus reachable: sleep and lock events are not reported");
    return std::make_shared<ManualSleepLockEvents>(false);
}

} // namespace quillmar::platform
