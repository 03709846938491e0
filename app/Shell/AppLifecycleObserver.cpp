#include "app/Shell/AppLifecycleObserver.h"

#include <QCoreApplication>

#include "base/QMLogger.h"

namespace quillmar {

namespace {

SleepMonitor::Callback lifecycleLogLine(QStringView message)
{
    return [message]() -> QCoro::Task<> {
        QMLogger::generic().info(message);
        co_return;
    };
}

} // namespace

AppLifecycleObserver::AppLifecycleObserver(SleepMonitor& sleepMonitor, QObject* parent)
    : QObject(parent)
{
    QMLogger::generic().info(u"App did launch");
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this,
            [] { QMLogger::generic().info(u"Application will terminate"); });
    }
    m_lockScreen = sleepMonitor.addObserverForLockScreen(lifecycleLogLine(u"Lock screen shown"));
    m_unlockScreen = sleepMonitor.addObserverForUnlockScreen(lifecycleLogLine(u"Lock screen hidden"));
    m_sleep = sleepMonitor.addObserverForSleep(lifecycleLogLine(u"Computer will sleep"));
    m_wake = sleepMonitor.addObserverForWake(lifecycleLogLine(u"Computer did wake"));
}

} // namespace quillmar
