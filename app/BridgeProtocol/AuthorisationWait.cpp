#include "app/BridgeProtocol/AuthorisationWait.h"

#include <qcoro/qcorosignal.h>

#include "core/Foundation/Clock.h"

namespace quillmar {

AuthorisationWait::AuthorisationWait(Clock& clock, std::chrono::milliseconds limit, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_limit(limit)
{
}

void AuthorisationWait::observe(NotificationCenter& center, const QString& name, Judge judge)
{
    m_token = center.observe(name, this, [this, judge = std::move(judge)](const Notification& notification) {
        if (m_outcome) {
            return;
        }
        if (const std::optional<bool> verdict = judge(notification)) {
            decide(*verdict ? Outcome::passed : Outcome::failed);
        }
    });
}

void AuthorisationWait::decide(Outcome outcome)
{
    if (m_outcome) {
        return;
    }
    m_outcome = outcome;
    m_token.cancel();
    Q_EMIT decided(outcome);
}

void AuthorisationWait::abandonWhenGone(QObject& asker)
{
    connect(&asker, &QObject::destroyed, this, [this] { decide(Outcome::abandoned); });
}

QCoro::Task<AuthorisationWait::Outcome> AuthorisationWait::outcome()
{
    if (m_outcome) {
        co_return *m_outcome;
    }
    Timer* limit = m_clock.createTimer(this);
    limit->setSingleShot(true);
    connect(limit, &Timer::timeout, this, [this] {
        if (m_outcome) {
            return;
        }
        if (m_timeoutAction) {
            m_timeoutAction();
        }
        decide(Outcome::timedOut);
    });
    limit->start(m_limit);
    auto decision = qCoro(this, &AuthorisationWait::decided);
    const Outcome result = co_await decision;
    limit->stop();
    co_return result;
}

} // namespace quillmar
