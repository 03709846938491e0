#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorotask.h>

namespace quillmar::test {

// Runs `task` to completion in a local event loop and returns its value or rethrows its exception.
// QCoro::waitFor never returns when the task throws, so tests use this instead.
template <typename T> T await(QCoro::Task<T> task, int timeoutMs = 30000)
{
    struct Empty { };
    using Stored = std::conditional_t<std::is_void_v<T>, Empty, T>;

    QEventLoop loop;
    std::optional<Stored> value;
    std::exception_ptr failure;
    auto wrapper = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                value.emplace();
            } else {
                value = co_await std::move(task);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        loop.quit();
    };
    auto running = wrapper();
    if (!value && !failure) {
        // A timer of this call's own: a free-standing single shot would outlive the call.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
        deadline.start(timeoutMs);
        loop.exec();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (!value) {
        throw std::runtime_error("task did not finish in time");
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*value);
    }
}

} // namespace quillmar::test
