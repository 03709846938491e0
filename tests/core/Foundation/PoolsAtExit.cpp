// A program whose work on the process's pools is still running when its application object goes.
// It prints how much of the work was done when the application had gone, and how many threads the
// process had before and after, and ends as any program does.
// With `--held-by FIFO`, one task is held for good opening the FIFO, which has no writer (as a read
// from a hung network mount is held), and the program quits once that task has started.

#include <atomic>
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include "base/WorkerPool.h"

namespace {

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

int heldByFifo(int argc, char** argv, const QString& fifo)
{
    QCoreApplication application(argc, argv);
    std::atomic<bool> started { false };
    quillmar::workerPool().start([fifo, &started] {
        QFile file(fifo);
        started.store(true);
        // Held here until a writer opens the FIFO, which none does.
        if (file.open(QIODevice::ReadOnly)) {
            std::printf("the FIFO was opened\n");
        }
    });
    while (!started.load()) {
        QThread::msleep(1);
    }
    std::printf("quitting\n");
    std::fflush(stdout);
    QTimer::singleShot(0, &application, &QCoreApplication::quit);
    return application.exec();
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--held-by") == 0) {
        return heldByFifo(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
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
