#pragma once

#include <memory>

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTest>

namespace quillmar::test {

// Waits until every call queued to `context`'s thread before this one has run: a marker queued now is
// delivered after them, since one thread's queued calls run in the order they were queued. The marker
// queues itself again `hops - 1` times, so the calls those calls queue in turn have run too. After it
// an absence is known for sure, however loaded the machine. False when the marker never arrived.
inline bool drained(QObject* context, int hops = 1, int timeoutMs = 10000)
{
    struct Marker {
        QPointer<QObject> context;
        int left;
        void pass(const std::shared_ptr<Marker>& self)
        {
            if (--left > 0 && context) {
                QMetaObject::invokeMethod(
                    context, [self] { self->pass(self); }, Qt::QueuedConnection);
            }
        }
    };
    const auto marker = std::make_shared<Marker>(Marker { context, hops });
    QMetaObject::invokeMethod(
        context, [marker] { marker->pass(marker); }, Qt::QueuedConnection);
    return QTest::qWaitFor([&marker] { return marker->left <= 0; }, timeoutMs);
}

} // namespace quillmar::test
