#pragma once

#include <QTest>

#include "core/Foundation/NotificationCenter.h"

namespace quillmar::test {

// Waits until everything queued on `center` so far has been delivered, and what those deliveries
// queued in turn (an observer's own post, a step resumed by an observer): a marker queued on the centre
// now posts itself from there, and the calls queued in one thread run in the order they were queued.
// After it an absence is known for sure, however loaded the machine; a wait of fixed length may end
// after one pass of the event loop, before the second hop. False when the marker never arrived.
inline bool settled(NotificationCenter& center, int timeoutMs = 10000)
{
    const QString marker = QStringLiteral("test.centerSettled");
    bool arrived = false;
    const ObservationToken token = center.observe(marker, &center, [&arrived](const Notification&) { arrived = true; });
    QMetaObject::invokeMethod(
        &center, [&center, marker] { center.post(marker); }, Qt::QueuedConnection);
    return QTest::qWaitFor([&arrived] { return arrived; }, timeoutMs);
}

} // namespace quillmar::test
