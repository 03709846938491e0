#pragma once

#include <QHash>
#include <QList>
#include <QMutex>

#include "platform/Process/ProcessRunner.h"

namespace quillmar::platform {

// Canned results per program and argument list, and a record of every call, for tests. A run that
// nothing was scripted for fails to start, as a missing program does.
class MemoryProcessRunner final : public ProcessRunner {
public:
    struct Call {
        QString program;
        QStringList arguments;
        std::chrono::milliseconds timeout;
    };

    static constexpr QStringView UnscriptedError = u"No result scripted for this program";

    void setResult(const QString& program, const QStringList& arguments, ProcessResult result)
    {
        const QMutexLocker lock(&m_mutex);
        m_results.insert(QStringList { program } + arguments, std::move(result));
    }

    // The child prints `output` and exits with `exitCode`.
    void setOutput(const QString& program, const QStringList& arguments, QByteArray output, int exitCode = 0)
    {
        setResult(program, arguments, { ProcessResult::End::exited, exitCode, std::move(output), {} });
    }

    ProcessResult run(
        const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout) const override
    {
        const QMutexLocker lock(&m_mutex);
        m_calls.append({ program, arguments, timeout });
        const auto found = m_results.constFind(QStringList { program } + arguments);
        if (found == m_results.constEnd()) {
            return { ProcessResult::End::failedToStart, 0, {}, UnscriptedError.toString() };
        }
        return *found;
    }

    QList<Call> calls() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    mutable QMutex m_mutex;
    // By the program followed by its arguments.
    QHash<QStringList, ProcessResult> m_results;
    mutable QList<Call> m_calls;
};

} // namespace quillmar::platform
