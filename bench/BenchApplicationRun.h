#pragma once

#include <cstdio>
#include <optional>

#include <QByteArray>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace quillmar {

// Runs `program` to its end while this thread goes on serving its events (the fake web service lives
// on it), `password` on its standard input (the window's gate reads it there, so that it is on no
// command line). Its standard output, or nothing when it did not end well within `timeoutMs`; its log
// goes to this program's standard error.
inline std::optional<QByteArray> benchRunApplication(const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment, const QString& password, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(&process, &QProcess::readyReadStandardError, &process,
        [&process] { std::fputs(process.readAllStandardError().constData(), stderr); });
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    process.write(password.toUtf8() + '\n');
    process.closeWriteChannel();
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        std::fprintf(stderr, "%s did not end within %d minutes\n", qPrintable(program), timeoutMs / 60000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

} // namespace quillmar
