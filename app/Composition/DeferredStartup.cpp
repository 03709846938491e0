#include "app/Composition/DeferredStartup.h"

#include <QTimer>

#include "app/Composition/DeferredNetworkMonitor.h"
#include "app/Composition/DeferredSleepLockEvents.h"
#include "app/Composition/ServiceKeys.h"
#include "core/Foundation/ServiceContainer.h"
#include "core/Foundation/SleepMonitor.h"
#include "platform/Session/SleepLockEventsFactory.h"

namespace quillmar {

DeferredStartup::DeferredStartup(QObject* parent)
    : QObject(parent)
{
}

void DeferredStartup::install(ServiceContainer& container, SleepLockEventsFactory sleepLockEvents)
{
    if (!sleepLockEvents) {
        sleepLockEvents = [] { return platform::makeSleepLockEvents(); };
    }
    container.override(ServiceKeys::networkMonitor, [this]() -> std::shared_ptr<NetworkMonitoring> {
        auto monitor = std::make_shared<DeferredNetworkMonitor>();
        add([weak = std::weak_ptr<DeferredNetworkMonitor>(monitor)] {
            if (const auto started = weak.lock()) {
                started->start();
            }
        });
        return monitor;
    });
    container.override(ServiceKeys::sleepMonitor, [this, sleepLockEvents] {
        auto events = std::make_shared<DeferredSleepLockEvents>(sleepLockEvents);
        add([weak = std::weak_ptr<DeferredSleepLockEvents>(events)] {
            if (const auto started = weak.lock()) {
                started->start();
            }
        });
        return std::make_shared<SleepMonitor>(events);
    });
}

void DeferredStartup::add(std::function<void()> start)
{
    if (m_started) {
        start();
        return;
    }
    m_starts.append(std::move(start));
}

void DeferredStartup::startSoon()
{
    QMetaObject::invokeMethod(this, &DeferredStartup::startNow, Qt::QueuedConnection);
}

void DeferredStartup::startAfter(std::chrono::milliseconds delay)
{
    QTimer::singleShot(delay, this, &DeferredStartup::startNow);
}

void DeferredStartup::startNow()
{
    if (m_started) {
        return;
    }
    m_started = true;
    for (const auto& start : std::exchange(m_starts, {})) {
        start();
    }
}

} // namespace quillmar
