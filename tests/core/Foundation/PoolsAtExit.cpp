// A program whose work on the process's pools is still running when its application object goes.
// It prints how much of the work was done when the application had gone, and how many threads the
// process had before and after, and ends as any program does.

#include <atomic>
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QThreadPool>

#include "base/WorkerPool.h"

namespace {

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

int main(int argc, char** argv)
{
    constexpr int Tasks = 8;
    std::atomic<int> done { 0 };
    int before = 0;
    {
        QCoreApplication application(argc, argv);
        QThreadPool* apart = quillmar::makeProcessPool();
        for (int i = 0; i < Tasks; ++i) {
            QThreadPool& pool = i % 2 == 0 ? quillmar::workerPool() : *apart;
            pool.start([&done] {
                QThread::msleep(100);
                done.fetch_add(1);
            });
        }
        before = threadCount();
    }
    const int finished = done.load();
    // A thread that was made to end has gone by now.
    QThread::msleep(200);
    std::printf("done %d of %d, threads %d then %d\n", finished, Tasks, before, threadCount());
    return 0;
}
