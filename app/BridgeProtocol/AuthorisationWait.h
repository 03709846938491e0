#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Foundation/NotificationCenter.h"

namespace quillmar {

class Clock;

// One wait of the authorisation for an answer: subscribed before anything is posted, so no answer
// is lost; decided by the first notification the judge takes (the judge ignores the others by
// giving nothing); ended by the time limit otherwise. Lives for one step.
class AuthorisationWait : public QObject {
    Q_OBJECT

public:
    enum class Outcome { passed, failed, timedOut, abandoned };
    Q_ENUM(Outcome)

    // Nothing: not ours, keep waiting; true: passed; false: failed.
    using Judge = std::function<std::optional<bool>(const Notification&)>;

    AuthorisationWait(Clock& clock, std::chrono::milliseconds limit, QObject* parent = nullptr);

    // Observe `name` on `center` with `judge`; call before posting the question.
    void observe(NotificationCenter& center, const QString& name, Judge judge);
    // Decides from elsewhere (a fingerprint prompt that returned); only the first decision counts.
    void decide(Outcome outcome);
    // Ends the wait as abandoned when `asker` is deleted (the connection that asked closed).
    void abandonWhenGone(QObject& asker);
    // Called once when the limit is reached, before the wait ends as timed out.
    void onTimeout(std::function<void()> action) { m_timeoutAction = std::move(action); }

    // Starts the limit and waits for the decision.
    QCoro::Task<Outcome> outcome();

Q_SIGNALS:
    void decided(quillmar::AuthorisationWait::Outcome outcome);

private:
    Clock& m_clock;
    std::chrono::milliseconds m_limit;
    std::optional<Outcome> m_outcome;
    std::function<void()> m_timeoutAction;
    ObservationToken m_token;
};

} // namespace quillmar
