#pragma once

#include "platform/Process/ProcessRunner.h"

namespace quillmar::platform {

// Runs children with `QProcess`: merged channels, read while waiting so that a child printing more
// than a pipe holds is never stuck, killed past the time-out.
class QtProcessRunner final : public ProcessRunner {
public:
    ProcessResult run(
        const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout) const override;
};

} // namespace quillmar::platform
