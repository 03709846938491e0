#include "core/Crypto/MainThreadTimer.h"

#include <exception>

#include <QCoreApplication>
#include <QTimer>

#include "core/Foundation/Error.h"
#include "core/Foundation/QMLogger.h"

namespace quillmar {

QTimer* scheduledTimerInMainActor(double intervalSeconds, bool repeats, std::function<void()> action, QObject* owner)
{
    auto* timer = new QTimer(owner);
    timer->setSingleShot(!repeats);
    timer->setInterval(std::chrono::milliseconds(qint64(intervalSeconds * 1000)));
    QObject::connect(timer, &QTimer::timeout, timer, [action = std::move(action)] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [action] {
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
