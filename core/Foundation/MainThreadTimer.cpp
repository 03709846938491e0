#include "core/Foundation/MainThreadTimer.h"

#include <atomic>
#include <exception>
#include <memory>

#include <QCoreApplication>
#include <QTimer>

#include "base/Error.h"
#include "base/QMLogger.h"

namespace quillmar {

QTimer* scheduledTimerInMainActor(
    std::chrono::duration<double> interval, bool repeats, std::function<void()> action, QObject* owner)
{
    auto* timer = new QTimer(owner);
    timer->setSingleShot(!repeats);
    timer->setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(interval));
    // Firings already queued when the timer dies are dropped: their action may refer to its owner.
    auto alive = std::make_shared<std::atomic<bool>>(true);
    QObject::connect(timer, &QObject::destroyed, [alive] { *alive = false; });
    QObject::connect(timer, &QTimer::timeout, timer, [action = std::move(action), alive] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [action, alive] {
                if (!*alive) {
                    return;
                }
                try {
                    action();
                } catch (const std::exception& error) {
                    QMLogger::generic().error(u"Timer action failed: %@", { LogArgument(error) });
                }
            },
            Qt::QueuedConnection);
    });
    timer->start();
    return timer;
}

} // namespace quillmar
