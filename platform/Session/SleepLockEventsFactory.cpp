#include "platform/Session/SleepLockEventsFactory.h"

#include <QLoggingCategory>

#include "platform/Session/linux/DBusSleepLockEvents.h"
#include "platform/Session/memory/ManualSleepLockEvents.h"

Q_LOGGING_CATEGORY(lcSessionEvents, "com.quillmar.quillmarGo.Session")

namespace quillmar::platform {

std::unique_ptr<SleepLockEvents> makeSleepLockEvents()
{
    return makeSleepLockEvents(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
}

std::unique_ptr<SleepLockEvents> makeSleepLockEvents(QDBusConnection systemBus, QDBusConnection sessionBus)
{
    auto events = std::make_unique<DBusSleepLockEvents>(std::move(systemBus), std::move(sessionBus));
    if (events->isAvailable()) {
        qCInfo(lcSessionEvents, "Sleep and lock events from D-Bus: %s",
            qUtf8Printable(events->connectedSources().join(QStringLiteral(", "))));
        return events;
    }
    qCWarning(lcSessionEvents, "No D-Bus bus reachable: sleep and lock events are not reported");
    return std::make_unique<ManualSleepLockEvents>(false);
}

} // namespace quillmar::platform
