#pragma once

#include <chrono>
#include <optional>

#include <QString>
#include <QStringList>

namespace quillmar {

namespace platform {
class ProcessRunner;
} // namespace platform

// Runs one system tool and hands back everything it printed (standard output and standard error
// merged, decoded as UTF-8), or none when it could not run, printed nothing, exited non-zero or
// outlived `timeout` (it is then killed). No shell is involved: each argument reaches the child as is.
// Blocks the caller until the child has exited and been reaped, on every path; call it off the GUI
// thread. Failures are logged in the "Generic" category, never thrown.
std::optional<QString> runCommand(
    const QString& command, const QStringList& arguments, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The same through `runner` instead of real child processes.
std::optional<QString> runCommand(const platform::ProcessRunner& runner, const QString& command,
    const QStringList& arguments, std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace quillmar
