#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorotask.h>

namespace quillmar::test {

// Runs `task` to completion in a local event loop and returns its value or rethrows its exception.
// QCoro::waitFor never returns when the task throws, so tests use this instead. A wait that gives up
// leaves the task running: what it finishes with then goes to state of its own, not to this call's
// stack.
template <typename T> T await(QCoro::Task<T> task, int timeoutMs = 30000)
{
    struct Empty { };
    using Stored = std::conditional_t<std::is_void_v<T>, Empty, T>;
    struct Outcome {
        std::optional<Stored> value;
        std::exception_ptr failure;
        // Set while this call waits.
        QEventLoop* loop = nullptr;
    };
    const auto outcome = std::make_shared<Outcome>();
    auto wrapper = [](QCoro::Task<T> awaited, std::shared_ptr<Outcome> state) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await awaited;
                state->value.emplace();
            } else {
                state->value = co_await awaited;
            }
        } catch (...) {
            state->failure = std::current_exception();
        }
        if (state->loop) {
            state->loop->quit();
        }
    };
    auto running = wrapper(std::move(task), outcome);
    if (!outcome->value && !outcome->failure) {
        QEventLoop loop;
        outcome->loop = &loop;
        // A timer of this call's own: a free-standing single shot would outlive the call.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
        deadline.start(timeoutMs);
        loop.exec();
        outcome->loop = nullptr;
    }
    if (outcome->failure) {
        std::rethrow_exception(outcome->failure);
    }
    if (!outcome->value) {
        throw std::runtime_error("task did not finish in time");
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome->value);
    }
}

} // namespace quillmar::test
