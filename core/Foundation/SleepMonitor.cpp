#include "core/Foundation/SleepMonitor.h"

#include <algorithm>

#include "base/QMLogger.h"
#include "core/Foundation/DetachedTask.h"

namespace quillmar {

using platform::SessionEvent;

SleepMonitor::Registration::Registration(SleepMonitor* monitor, quint64 id)
    : m_monitor(monitor)
    , m_id(id)
{
}

SleepMonitor::Registration::Registration(Registration&& other) noexcept
    : m_monitor(std::move(other.m_monitor))
    , m_id(std::exchange(other.m_id, 0))
{
}

SleepMonitor::Registration& SleepMonitor::Registration::operator=(Registration&& other) noexcept
{
    if (this != &other) {
        reset();
        m_monitor = std::move(other.m_monitor);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

SleepMonitor::Registration::~Registration()
{
    reset();
}

void SleepMonitor::Registration::reset()
{
    if (m_monitor && m_id != 0) {
        m_monitor->remove(m_id);
    }
    m_monitor.clear();
    m_id = 0;
}

bool SleepMonitor::Registration::isActive() const
{
    return m_monitor && m_id != 0 && m_monitor->contains(m_id);
}

SleepMonitor::SleepMonitor(std::shared_ptr<platform::SleepLockEvents> events, QObject* parent)
    : QObject(parent)
    , m_events(std::move(events))
{
    connect(m_events.get(), &platform::SleepLockEvents::eventOccurred, this, &SleepMonitor::deliver);
}

SleepMonitor::~SleepMonitor() = default;

SleepMonitor::Registration SleepMonitor::addObserverForSleep(Callback callback)
{
    return add(SessionEvent::willSleep, std::move(callback));
}

SleepMonitor::Registration SleepMonitor::addObserverForWake(Callback callback)
{
    return add(SessionEvent::didWake, std::move(callback));
}

SleepMonitor::Registration SleepMonitor::addObserverForScreenSleep(Callback callback)
{
    return add(SessionEvent::screensDidSleep, std::move(callback));
}

SleepMonitor::Registration SleepMonitor::addObserverForScreenWake(Callback callback)
{
    return add(SessionEvent::screensDidWake, std::move(callback));
}

SleepMonitor::Registration SleepMonitor::addObserverForLockScreen(Callback callback)
{
    return add(SessionEvent::lockScreenShown, std::move(callback));
}

SleepMonitor::Registration SleepMonitor::addObserverForUnlockScreen(Callback callback)
{
    return add(SessionEvent::lockScreenHidden, std::move(callback));
}

SleepMonitor::Registration SleepMonitor::add(SessionEvent event, Callback callback)
{
    QMutexLocker locker(&m_mutex);
    const quint64 id = m_nextId++;
    m_observers.push_back({ id, event, std::make_shared<const Callback>(std::move(callback)) });
    return Registration(this, id);
}

void SleepMonitor::remove(quint64 id)
{
    QMutexLocker locker(&m_mutex);
    std::erase_if(m_observers, [id](const Observer& observer) { return observer.id == id; });
}

bool SleepMonitor::contains(quint64 id) const
{
    QMutexLocker locker(&m_mutex);
    return std::any_of(
        m_observers.begin(), m_observers.end(), [id](const Observer& observer) { return observer.id == id; });
}

void SleepMonitor::deliver(SessionEvent event)
{
    QMutexLocker locker(&m_mutex);
    for (const Observer& observer : m_observers) {
        if (observer.event != event) {
            continue;
        }
        // Started after this delivery returns, and only if still registered by then.
        QMetaObject::invokeMethod(
            this,
            [this, id = observer.id] {
                std::shared_ptr<const Callback> callback;
                {
                    QMutexLocker lock(&m_mutex);
                    const auto it = std::find_if(m_observers.begin(), m_observers.end(),
                        [id](const Observer& candidate) { return candidate.id == id; });
                    if (it == m_observers.end()) {
                        return;
                    }
                    callback = it->callback;
                }
                runDetached(run(std::move(callback)), QMLogger::generic(), QStringLiteral("Sleep monitor callback"));
            },
            Qt::QueuedConnection);
    }
}

// Holds the callback for as long as its coroutine runs: a lambda coroutine keeps its captures in the
// callable, not in its frame, so the callable must outlive every suspension.
QCoro::Task<> SleepMonitor::run(std::shared_ptr<const Callback> callback)
{
    co_await (*callback)();
}

} // namespace quillmar
