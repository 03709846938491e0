#include "core/Foundation/DetachedTask.h"

#include <exception>

#include "base/QMLogger.h"

namespace quillmar {

namespace {

QCoro::Task<> awaitLogged(QCoro::Task<> task, const QMLogger& logger, QString what)
{
    try {
        co_await task;
    } catch (const std::exception& error) {
        // The error's text may quote user data, so the stored log keeps it redacted.
        logger.error(u"%{public}s failed: %@", { what, LogArgument(error) });
    } catch (...) {
        logger.error(u"%{public}s failed: %@", { what, "unknown error" });
    }
}

} // namespace

void runDetached(QCoro::Task<> task, const QMLogger& logger, QString what)
{
    // Started here and then left alone: the coroutine keeps its own frame until it ends.
    awaitLogged(std::move(task), logger, std::move(what));
}

} // namespace quillmar
