#include "app/Shell/ShellCommandRunner.h"

#include "base/QMLogger.h"
#include "platform/Process/linux/QtProcessRunner.h"

namespace quillmar {

namespace {

// The argument list as an array literal, each argument quoted.
QString shellArgumentsText(const QStringList& arguments)
{
    QStringList quoted;
    for (const QString& argument : arguments) {
        quoted.append(u'"' + argument + u'"');
    }
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

} // namespace

std::optional<QString> runCommand(
    const QString& command, const QStringList& arguments, std::chrono::milliseconds timeout)
{
    // The runner holds no state: one per call keeps this free function free of shared objects.
    const platform::QtProcessRunner runner;
    return runCommand(runner, command, arguments, timeout);
}

std::optional<QString> runCommand(const platform::ProcessRunner& runner, const QString& command,
    const QStringList& arguments, std::chrono::milliseconds timeout)
{
    const QMLogger& logger = QMLogger::generic();
    const platform::ProcessResult result = runner.run(command, arguments, timeout);
    switch (result.end) {
    case platform::ProcessResult::End::failedToStart:
        logger.error(u"Failed to execute command: %{public}s with option %{public}s: %{public}@",
            { command, shellArgumentsText(arguments), result.error });
        return std::nullopt;
    case platform::ProcessResult::End::timedOut:
        logger.error(u"Failed to execute command: %{public}s with option %{public}s: %{public}@",
            { command, shellArgumentsText(arguments),
                QStringLiteral("killed after %1 ms without exiting").arg(timeout.count()) });
        return std::nullopt;
    case platform::ProcessResult::End::exited:
    case platform::ProcessResult::End::crashed:
        break;
    }
    if (result.output.isEmpty()) {
        logger.error(u"No output from command %{public}s", { command });
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(result.output);
    if (result.end != platform::ProcessResult::End::exited || result.exitCode != 0) {
        const int status = result.end == platform::ProcessResult::End::exited ? result.exitCode : -1;
        logger.error(u"Failed to execute command %s: %d, %s", { command, status, text });
        return std::nullopt;
    }
    return text;
}

} // namespace quillmar
