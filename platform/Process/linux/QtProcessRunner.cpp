#include "platform/Process/linux/QtProcessRunner.h"

#include <limits>

#include <QProcess>

namespace quillmar::platform {

ProcessResult QtProcessRunner::run(
    const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout) const
{
    ProcessResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted()) {
        result.end = ProcessResult::End::failedToStart;
        result.error = process.errorString();
        // A child still starting after the wait is killed and reaped here rather than by ~QProcess,
        // which would warn; a child that never started leaves nothing to reap.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(-1);
        }
        return result;
    }
    // waitForFinished keeps draining the pipe while it waits. -1 would mean forever: a time-out too
    // long for an int is as good as the longest one it can hold.
    const int waitMs = static_cast<int>(std::min<std::chrono::milliseconds::rep>(
        std::max<std::chrono::milliseconds::rep>(timeout.count(), 0), std::numeric_limits<int>::max()));
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished(-1);
        result.end = ProcessResult::End::timedOut;
        result.output = process.readAll();
        return result;
    }
    result.output = process.readAll();
    if (process.exitStatus() == QProcess::NormalExit) {
        result.end = ProcessResult::End::exited;
        result.exitCode = process.exitCode();
    } else {
        result.end = ProcessResult::End::crashed;
    }
    return result;
}

} // namespace quillmar::platform
