#include "app/Shell/LaunchGate.h"

#include <QVariantMap>

#include "app/Shell/AppManager.h"
#include "app/Shell/MigrationAssistantProtocol.h"
#include "base/QMLogger.h"
#include "core/Account/UserStore.h"
#include "core/Analytics/AppTracking.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Foundation/Timer.h"

namespace quillmar {

LaunchGate::LaunchGate(AppManager& appManager, UserStore& userStore, AppTracking& tracker,
    std::shared_ptr<MigrationAssistantProtocol> migration, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_appManager(appManager)
    , m_userStore(userStore)
    , m_tracker(tracker)
    , m_migration(std::move(migration))
    , m_clock(clock)
{
}

LaunchGate::~LaunchGate() = default;

bool LaunchGate::migrationPending() const
{
    return !m_migration->migrated() && m_userStore.users().isEmpty();
}

void LaunchGate::start()
{
    if (m_running) {
        return;
    }
    m_running = true;
    if (migrationPending()) {
        m_tracker.logAction(ActionEvent::migrationNeeded, QVariantMap { { QStringLiteral("migration_needed"), true } });
        runDetached(runMigration(), QMLogger::migration(), QStringLiteral("The launch gate's migration"));
        return;
    }
    if (!m_delay) {
        m_delay = m_clock.createTimer(this);
        m_delay->setSingleShot(true);
        connect(m_delay, &Timer::timeout, this, [this] {
            m_running = false;
            Q_EMIT splashFinished();
        });
    }
    m_delay->start(SplashDelay);
}

QCoro::Task<> LaunchGate::runMigration()
{
    QPointer<LaunchGate> self(this);
    bool tookOver = false;
    try {
        auto migration = m_migration->migrate();
        tookOver = co_await migration;
    } catch (const std::exception& error) {
        // A failed migration took nobody over: the onboarding is uncovered as after an empty one.
        QMLogger::migration().error(u"Migration failed: %{public}@", { error });
    }
    if (!self) {
        co_return;
    }
    m_running = false;
    Q_EMIT migrationPendingChanged();
    if (tookOver) {
        m_appManager.startBluetoothManagers();
        m_appManager.setShowOnboarding(false);
    } else {
        Q_EMIT splashFinished();
    }
}

} // namespace quillmar
