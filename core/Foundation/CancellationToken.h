#pragma once

#include <atomic>
#include <memory>

#include <QMetaObject>
#include <QObject>

#include "base/Error.h"

namespace quillmar {

// Thrown by a cancelled wait or by work that notices its token was cancelled. Loops that run until
// they are cancelled end quietly on it; every other error is reported.
class CancellationError : public Error {
public:
    CancellationError()
        : Error(QStringLiteral("The operation was cancelled."))
    {
    }
};

namespace detail {
class CancellationState : public QObject {
    Q_OBJECT
public:
    std::atomic<bool> isCancelled { false };

Q_SIGNALS:
    void cancelled();
};
} // namespace detail

// A shared one-way flag that asks running work to stop. Copies share the flag, so the owner keeps
// one copy to cancel and hands others to the work; it may be cancelled from any thread. Coroutines
// have no cancellation of their own, so waits take a token and throw `CancellationError`.
class CancellationToken {
public:
    CancellationToken()
        : m_state(std::make_shared<detail::CancellationState>())
    {
    }

    // Marks the token cancelled and notifies every registered handler once; later calls do nothing.
    void cancel() const
    {
        if (!m_state->isCancelled.exchange(true)) {
            Q_EMIT m_state->cancelled();
        }
    }

    bool isCancelled() const { return m_state->isCancelled.load(); }

    void throwIfCancelled() const
    {
        if (isCancelled()) {
            throw CancellationError();
        }
    }

    // Calls `handler` in `context`'s thread when the token is cancelled (at once, in that thread's
    // event loop, when it already is); the registration ends with `context`.
    template <typename Handler> QMetaObject::Connection onCancelled(QObject* context, Handler handler) const
    {
        auto connection = QObject::connect(m_state.get(), &detail::CancellationState::cancelled, context, handler,
            static_cast<Qt::ConnectionType>(Qt::AutoConnection | Qt::SingleShotConnection));
        // A cancel that raced the registration already emitted; the connection, still present, is the
        // proof that the handler has not run.
        if (isCancelled() && QObject::disconnect(connection)) {
            QMetaObject::invokeMethod(context, handler, Qt::QueuedConnection);
        }
        return connection;
    }

private:
    std::shared_ptr<detail::CancellationState> m_state;
};

} // namespace quillmar
