#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include <qcoro/qcorotask.h>

#include "base/QMLogger.h"
#include "core/Foundation/TypesafeWrapper.h"

namespace quillmar {

namespace detail {

// The outcome of one load, awaited by every caller that joined it. Waiters are resumed in the
// order they arrived, on the thread that finishes the load.
template <typename Value> class SharedLoad {
public:
    bool isFinished() const { return m_value.has_value() || m_error; }

    void finish(Value value)
    {
        complete([&] { m_value.emplace(std::move(value)); });
    }
    void fail(std::exception_ptr error)
    {
        complete([&] { m_error = std::move(error); });
    }

    auto operator co_await()
    {
        struct Awaiter {
            SharedLoad& load;
            bool await_ready() const { return load.isFinished(); }
            void await_suspend(std::coroutine_handle<> waiter) { load.m_waiters.push_back(waiter); }
            Value await_resume() const
            {
                if (load.m_error) {
                    std::rethrow_exception(load.m_error);
                }
                return *load.m_value;
            }
        };
        return Awaiter { *this };
    }

private:
    template <typename Store> void complete(Store store)
    {
        store();
        for (const std::coroutine_handle<> waiter : std::exchange(m_waiters, {})) {
            waiter.resume();
        }
    }

    std::optional<Value> m_value;
    std::exception_ptr m_error;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace detail

// Makes a load of one value happen once: the first caller starts it, callers arriving while it runs
// wait for the same outcome, and a value once loaded is handed out at once until `reset()`. A failed
// load is forgotten, so the next caller tries again. Lives on one thread, like its owner; the owner
// may go away while a load runs, which then still finishes for those waiting on it.
template <typename Value> class RequestAggregator {
public:
    using Operation = std::function<QCoro::Task<Value>()>;

    struct InProgress {
        std::shared_ptr<detail::SharedLoad<Value>> load;
    };
    struct Fetched {
        Value value;
    };
    struct Initial { };
    using LoadingState = std::variant<InProgress, Fetched, Initial>;

    RequestAggregator()
        : m_state(std::make_shared<LoadingState>(Initial {}))
    {
    }

    const LoadingState& loadingState() const { return *m_state; }

    // Drops a fetched value. A load that is running goes on for those waiting on it, but its outcome
    // no longer lands here: a reset means its value may be stale (a renewed session, a changed key).
    void reset() { *m_state = Initial {}; }
    // Hands out `value` from now on, as if a load had fetched it; a running load no longer lands here.
    void supply(Value value) { *m_state = Fetched { std::move(value) }; }
    // The fetched value, or nothing; starts no load.
    std::optional<Value> fetchedValue() const
    {
        if (const auto* fetched = std::get_if<Fetched>(m_state.get())) {
            return fetched->value;
        }
        return std::nullopt;
    }

    QCoro::Task<Value> load(Operation operation)
    {
        if (const auto* fetched = std::get_if<Fetched>(m_state.get())) {
            return ready(fetched->value);
        }
        if (const auto* running = std::get_if<InProgress>(m_state.get())) {
            return join(running->load);
        }
        auto load = std::make_shared<detail::SharedLoad<Value>>();
        *m_state = InProgress { load };
        // The load frees itself when it ends; nothing awaits it but the shared load.
        runDetached(std::move(operation), load);
        return startAndWait(m_state, load);
    }

private:
    static QCoro::Task<Value> ready(Value value) { co_return value; }

    static QCoro::Task<Value> join(std::shared_ptr<detail::SharedLoad<Value>> load)
    {
        Value value = co_await *load;
        co_return value;
    }

    // Runs the caller's operation on its own, so that no waiter's fate decides the load's.
    static QCoro::Task<> runDetached(Operation operation, std::shared_ptr<detail::SharedLoad<Value>> load)
    {
        try {
            auto loading = operation();
            Value value = co_await std::move(loading);
            load->finish(std::move(value));
        } catch (...) {
            load->fail(std::current_exception());
        }
    }

    // Whether the state still waits for this very load: not after a reset, nor once a later load
    // has started.
    static bool isCurrent(const LoadingState& state, const std::shared_ptr<detail::SharedLoad<Value>>& load)
    {
        const auto* running = std::get_if<InProgress>(&state);
        return running && running->load == load;
    }

    // The starter writes the outcome, unless the aggregator was reset while the load ran.
    static QCoro::Task<Value> startAndWait(
        std::shared_ptr<LoadingState> state, std::shared_ptr<detail::SharedLoad<Value>> load)
    {
        try {
            Value value = co_await *load;
            if (isCurrent(*state, load)) {
                *state = Fetched { value };
            }
            co_return value;
        } catch (const std::exception& error) {
            QMLogger::generic().error(u"RequestAggregator: Failed to load %s: %s",
                { unqualifiedTypeName(typeid(Value*)), LogArgument(error) });
            if (isCurrent(*state, load)) {
                *state = Initial {};
            }
            throw;
        } catch (...) {
            if (isCurrent(*state, load)) {
                *state = Initial {};
            }
            throw;
        }
    }

    std::shared_ptr<LoadingState> m_state;
};

} // namespace quillmar
