#pragma once

#include <QObject>

#include "core/Foundation/SleepMonitor.h"

namespace quillmar {

// Writes the application's life-cycle events to the log for diagnosis: the launch, the termination,
// the lock screen shown and hidden, sleep and wake. Nothing else reacts to it.
class AppLifecycleObserver : public QObject {
    Q_OBJECT

public:
    explicit AppLifecycleObserver(SleepMonitor& sleepMonitor, QObject* parent = nullptr);

private:
    SleepMonitor::Registration m_lockScreen;
    SleepMonitor::Registration m_unlockScreen;
    SleepMonitor::Registration m_sleep;
    SleepMonitor::Registration m_wake;
};

} // namespace quillmar
