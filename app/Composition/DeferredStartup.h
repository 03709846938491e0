#pragma once

#include <chrono>
#include <functional>

#include <memory>

#include <QList>
#include <QObject>

namespace quillmar {

namespace platform {
class SleepLockEvents;
}
class ServiceContainer;

// What the application leaves until its first window has been painted: services that nothing
// before the first paint needs, whose start (loading plugins, connecting to the system and session
// buses) would otherwise delay it. The program starts them once, just after the first paint, or
// after a fallback delay when no window gets painted (a window opened hidden); a start added after
// that runs at once.
class DeferredStartup : public QObject {
    Q_OBJECT

public:
    explicit DeferredStartup(QObject* parent = nullptr);

    // Puts late-starting forms of the reachability monitor ("networkMonitor") and of the sleep and
    // lock events under "sleepMonitor" over the container's registrations. The events come from the
    // session's own buses unless `sleepLockEvents` makes them elsewhere (a demo's bus).
    using SleepLockEventsFactory = std::function<std::unique_ptr<platform::SleepLockEvents>()>;
    void install(ServiceContainer& container, SleepLockEventsFactory sleepLockEvents = {});

    void add(std::function<void()> start);
    // Runs the starts after the current event has been handled (not inside the paint that asks).
    void startSoon();
    // Calls startSoon() after `delay` unless the starts ran before.
    void startAfter(std::chrono::milliseconds delay);
    void startNow();
    bool hasStarted() const { return m_started; }

private:
    QList<std::function<void()>> m_starts;
    bool m_started = false;
};

} // namespace quillmar
