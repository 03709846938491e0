#pragma once

#include <chrono>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quillmar::platform {

// How one run of a child program ended, and everything it printed on its way.
struct ProcessResult {
    enum class End {
        // The child exited by itself; `exitCode` is its status.
        exited,
        // A signal ended it before the time-out (it crashed or someone killed it).
        crashed,
        // It outlived the time-out and was killed.
        timedOut,
        // It never ran; `error` says why.
        failedToStart,
    };

    End end = End::failedToStart;
    int exitCode = 0;
    // Standard output and standard error as one byte stream, in the order the child wrote them.
    QByteArray output;
    // The system's reason when the child could not be started.
    QString error;
};

// Runs one program as a child, without a shell: each argument reaches the child as it is given. The
// call blocks until the child has exited and been reaped, on every path: a child past `timeout` is
// killed and reaped too. Safe to call from any thread, several at once.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;

    virtual ProcessResult run(
        const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout) const = 0;
};

} // namespace quillmar::platform
