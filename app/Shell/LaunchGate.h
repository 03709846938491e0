#pragma once

#include <chrono>
#include <memory>

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

namespace quillmar {

class AppManager;
class AppTracking;
class Clock;
class MigrationAssistantProtocol;
class Timer;
class UserStore;

// What the splash decides each time it comes on screen: with the migration pending (not migrated,
// nobody known) it runs it, then either leaves onboarding (accounts were taken over) or uncovers
// the onboarding at once; otherwise it uncovers the onboarding one second later. A second start
// while a run is under way joins that run instead of migrating twice.
class LaunchGate : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool migrationPending READ migrationPending NOTIFY migrationPendingChanged)

public:
    static constexpr std::chrono::milliseconds SplashDelay { 1000 };

    LaunchGate(AppManager& appManager, UserStore& userStore, AppTracking& tracker,
        std::shared_ptr<MigrationAssistantProtocol> migration, Clock& clock, QObject* parent = nullptr);
    ~LaunchGate() override;

    bool migrationPending() const;
    bool isRunning() const { return m_running; }

    void start();

Q_SIGNALS:
    void migrationPendingChanged();
    // The onboarding flow is to be uncovered (the splash's flag goes false).
    void splashFinished();

private:
    QCoro::Task<> runMigration();

    AppManager& m_appManager;
    UserStore& m_userStore;
    AppTracking& m_tracker;
    std::shared_ptr<MigrationAssistantProtocol> m_migration;
    Clock& m_clock;
    QPointer<Timer> m_delay;
    bool m_running = false;
};

} // namespace quillmar
