#pragma once

#include <ctime>

#include <QEvent>
#include <QObject>

namespace quillmar {

// What the keystroke figures are read with, in the benchmarks and in the program's own measured run.

// The processor time this thread has used, in milliseconds: on a busy machine the wall time of a
// keystroke waits for processors, this does not.
inline double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Counts the paints of the widgets it watches (installed as their event filter).
class PaintCounter : public QObject {
public:
    using QObject::QObject;
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace quillmar
