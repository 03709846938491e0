#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QMutex>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "platform/Session/SleepLockEvents.h"

namespace quillmar {

// Runs asynchronous callbacks when the system is about to sleep or has woken, when the displays go
// dark or light up again, and when the lock screen appears or goes away. It is the only place that
// knows where these events come from; its users choose the event and hand over a callback.
//
// Every occurrence starts each matching callback as its own coroutine, on the monitor's thread (the
// main thread), after the delivery of the event has returned; a callback that suspends for long holds
// up nothing else. Registering twice runs the callback twice. A registration lasts as long as the
// `Registration` it returns: keep that in the object whose state the callback touches, so that the
// callback never runs after its owner is gone. A callback that throws has its error logged.
class SleepMonitor : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<QCoro::Task<>()>;

    // Removes its registration when destroyed or reset; a registration started before that finishes.
    class [[nodiscard]] Registration {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration();

        void reset();
        bool isActive() const;

    private:
        friend class SleepMonitor;
        Registration(SleepMonitor* monitor, quint64 id);

        QPointer<SleepMonitor> m_monitor;
        quint64 m_id = 0;
    };

    explicit SleepMonitor(std::shared_ptr<platform::SleepLockEvents> events, QObject* parent = nullptr);
    ~SleepMonitor() override;

    Registration addObserverForSleep(Callback callback);
    Registration addObserverForWake(Callback callback);
    Registration addObserverForScreenSleep(Callback callback);
    Registration addObserverForScreenWake(Callback callback);
    Registration addObserverForLockScreen(Callback callback);
    Registration addObserverForUnlockScreen(Callback callback);

private:
    struct Observer {
        quint64 id;
        platform::SessionEvent event;
        std::shared_ptr<const Callback> callback;
    };

    Registration add(platform::SessionEvent event, Callback callback);
    void remove(quint64 id);
    bool contains(quint64 id) const;
    void deliver(platform::SessionEvent event);
    static QCoro::Task<> run(std::shared_ptr<const Callback> callback);

    std::shared_ptr<platform::SleepLockEvents> m_events;
    mutable QMutex m_mutex;
    std::vector<Observer> m_observers;
    quint64 m_nextId = 1;
};

} // namespace quillmar
