#pragma once

#include <exception>
#include <optional>

#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorotask.h>

namespace quillmar::test {

// Runs `task` to completion in a local event loop and returns its value or rethrows its exception.
// QCoro::waitFor never returns when the task throws, so tests use this instead.
template <typename T>
T await(QCoro::Task<T> task, int timeoutMs = 30000)
{
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr failure;
    bool finished = false;
    auto wrapper = [&]() -> QCoro::Task<> {
        try {
            value = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        loop.quit();
    };
    auto running = wrapper();
    if (!finished) {
        QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
        loop.exec();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (!value) {
        throw std::runtime_error("task did not finish in time");
    }
    return std::move(*value);
}

inline void await(QCoro::Task<> task, int timeoutMs = 30000)
{
    QEventLoop loop;
    std::exception_ptr failure;
    bool finished = false;
    auto wrapper = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        loop.quit();
    };
    auto running = wrapper();
    if (!finished) {
        QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
        loop.exec();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (!finished) {
        throw std::runtime_error("task did not finish in time");
    }
}

} // namespace quillmar::test
