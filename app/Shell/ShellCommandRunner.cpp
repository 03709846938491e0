#include "app/Shell/ShellCommandRunner.h"

#include <QProcess>

#include "base/QMLogger.h"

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
    const QMLogger& logger = QMLogger::generic();
    QProcess process;
    process.setProgram(command);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted()) {
        logger.error(u"Failed to execute command: %{public}s with option %{public}s: %{public}@",
            { command, shellArgumentsText(arguments), process.errorString() });
        return std::nullopt;
    }
    // waitForFinished keeps draining the pipe, so a child that prints more than a pipe holds ends.
    if (!process.waitForFinished(static_cast<int>(timeout.count()))) {
        process.kill();
        process.waitForFinished(-1);
        logger.error(u"Failed to execute command: %{public}s with option %{public}s: %{public}@",
            { command, shellArgumentsText(arguments),
                QStringLiteral("killed after %1 ms without exiting").arg(timeout.count()) });
        return std::nullopt;
    }
    const QByteArray output = process.readAll();
    if (output.isEmpty()) {
        logger.error(u"No output from command %{public}s", { command });
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(output);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        logger.error(u"Failed to execute command %s: %d, %s", { command, status, text });
        return std::nullopt;
    }
    return text;
}

} // namespace quillmar
