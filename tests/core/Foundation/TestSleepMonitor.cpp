#include <QTest>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include "base/LogStore.h"
#include "core/Foundation/SleepMonitor.h"
#include "platform/Session/memory/ManualSleepLockEvents.h"

using namespace quillmar;
using platform::ManualSleepLockEvents;
using platform::SessionEvent;

namespace {

// Lets a test hold callbacks suspended until it opens the gate.
class Gate : public QObject {
    Q_OBJECT

public:
    void open() { Q_EMIT opened(); }

Q_SIGNALS:
    void opened();
};

SleepMonitor::Callback counting(int& counter)
{
    return [&counter]() -> QCoro::Task<> {
        ++counter;
        co_return;
    };
}

using AddObserver = SleepMonitor::Registration (SleepMonitor::*)(SleepMonitor::Callback);

const std::pair<SessionEvent, AddObserver> registrations[] = {
    { SessionEvent::willSleep, &SleepMonitor::addObserverForSleep },
    { SessionEvent::didWake, &SleepMonitor::addObserverForWake },
    { SessionEvent::screensDidSleep, &SleepMonitor::addObserverForScreenSleep },
    { SessionEvent::screensDidWake, &SleepMonitor::addObserverForScreenWake },
    { SessionEvent::lockScreenShown, &SleepMonitor::addObserverForLockScreen },
    { SessionEvent::lockScreenHidden, &SleepMonitor::addObserverForUnlockScreen },
};

} // namespace

class TestSleepMonitor : public QObject {
    Q_OBJECT

    std::shared_ptr<ManualSleepLockEvents> m_events;
    std::unique_ptr<SleepMonitor> m_monitor;

private Q_SLOTS:
    void init()
    {
        m_events = std::make_shared<ManualSleepLockEvents>();
        m_monitor = std::make_unique<SleepMonitor>(m_events);
    }

    void eachEventRunsOnlyItsCallbacksAfterDeliveryReturns()
    {
        std::array<int, std::size(registrations)> counts {};
        std::vector<SleepMonitor::Registration> tokens;
        for (std::size_t i = 0; i < std::size(registrations); ++i) {
            tokens.push_back((m_monitor.get()->*registrations[i].second)(counting(counts[i])));
        }
        for (std::size_t i = 0; i < std::size(registrations); ++i) {
            m_events->simulate(registrations[i].first);
            QCOMPARE(counts[i], 0); // started only once the delivery has returned
            QTRY_COMPARE(counts[i], 1);
            for (std::size_t other = i + 1; other < counts.size(); ++other) {
                QCOMPARE(counts[other], 0);
            }
        }
    }

    void everyRegistrationRunsForEveryOccurrence()
    {
        int first = 0;
        int second = 0;
        auto a = m_monitor->addObserverForLockScreen(counting(first));
        auto b = m_monitor->addObserverForLockScreen(counting(second));
        m_events->simulate(SessionEvent::lockScreenShown);
        m_events->simulate(SessionEvent::lockScreenShown);
        QTRY_COMPARE(first + second, 4);
        QCOMPARE(first, 2);
    }

    void aSuspendedCallbackHoldsUpNothing()
    {
        Gate gate;
        int started = 0;
        int finished = 0;
        auto token = m_monitor->addObserverForSleep([&]() -> QCoro::Task<> {
            ++started;
            co_await qCoro(&gate, &Gate::opened);
            ++finished;
        });
        m_events->simulate(SessionEvent::willSleep);
        QTRY_COMPARE(started, 1);
        m_events->simulate(SessionEvent::willSleep);
        QTRY_COMPARE(started, 2);
        QCOMPARE(finished, 0);

        // Dropping the registration stops new runs but lets the running ones finish.
        token.reset();
        m_events->simulate(SessionEvent::willSleep);
        gate.open();
        QTRY_COMPARE(finished, 2);
        QCOMPARE(started, 2);
    }

    void droppedRegistrationsNeverRun()
    {
        int dropped = 0;
        int kept = 0;
        auto control = m_monitor->addObserverForWake(counting(kept));
        {
            auto token = m_monitor->addObserverForWake(counting(dropped));
            QVERIFY(token.isActive());
            m_events->simulate(SessionEvent::didWake);
        } // dropped after the event, before its callback started
        auto moved = m_monitor->addObserverForWake(counting(dropped));
        SleepMonitor::Registration holder = std::move(moved);
        QVERIFY(!moved.isActive());
        holder = SleepMonitor::Registration();
        m_events->simulate(SessionEvent::didWake);
        QTRY_COMPARE(kept, 2);
        QCOMPARE(dropped, 0);

        // A registration may outlive its monitor.
        m_monitor.reset();
        QVERIFY(!control.isActive());
    }

    void aThrowingCallbackIsLoggedAndOthersStillRun()
    {
        int count = 0;
        auto failing = m_monitor->addObserverForScreenSleep([]() -> QCoro::Task<> {
            throw std::runtime_error("display query failed");
            co_return;
        });
        auto counted = m_monitor->addObserverForScreenSleep(counting(count));
        const QDateTime start = QDateTime::currentDateTimeUtc();
        m_events->simulate(SessionEvent::screensDidSleep);
        QTRY_COMPARE(count, 1);
        const auto entries = LogStore::shared().entries(start);
        QVERIFY(std::any_of(entries.begin(), entries.end(),
            [](const LogEntry& entry) { return entry.message.startsWith(u"Sleep monitor callback failed"); }));
    }
};

QTEST_GUILESS_MAIN(TestSleepMonitor)
#include "TestSleepMonitor.moc"
