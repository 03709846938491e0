#pragma once

#include <chrono>
#include <optional>

#include <QDateTime>
#include <QHash>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/NotificationCenter.h"

namespace quillmar {

class Clock;

// Keeps browser extensions from guessing an account's two-factor PIN. After `FreeAttempts` wrong PINs
// in a row for one account, the bridges refuse its PIN checks without asking the web service for
// `FirstLockout`, twice as long after each further wrong PIN, at most `LongestLockout`; a right PIN
// forgets the count. Checks still waiting for the service's answer count against what is left, so a
// burst of guesses cannot all be sent before the first answers come back. The count lives in memory
// only. The application's own PIN prompts are not counted, but the user's right PIN typed into one
// ("twoFactorPinConfirmed") forgets the count and ends the pause too: otherwise a browser that keeps
// guessing would keep the account paused until the application restarts. One object for both
// bridges, used on the main thread.
class PinAttemptLimiter {
public:
    static constexpr int FreeAttempts = 5;
    static constexpr std::chrono::seconds FirstLockout { 30 };
    static constexpr std::chrono::seconds LongestLockout { 15 * 60 };

    // One PIN check under way. Ended without an outcome (the service could not say), it leaves the
    // count as it was. The limiter outlives its attempts.
    class Attempt {
    public:
        Attempt(Attempt&& other) noexcept;
        Attempt(const Attempt&) = delete;
        Attempt& operator=(const Attempt&) = delete;
        Attempt& operator=(Attempt&&) = delete;
        ~Attempt();

        void wrongPin();
        void rightPin();

    private:
        friend class PinAttemptLimiter;
        Attempt(PinAttemptLimiter& limiter, UserId user);
        void finish(std::optional<bool> right);

        PinAttemptLimiter* m_limiter;
        UserId m_user;
    };

    // Hears the application's prompts on `center`, when one is given.
    explicit PinAttemptLimiter(Clock& clock, NotificationCenter* center = nullptr);

    // A check of the account's PIN that may go to the service, or none when it is to be refused.
    std::optional<Attempt> begin(const UserId& user);
    // Whether the account's PIN checks are refused for a while now.
    bool isLockedOut(const UserId& user) const;

private:
    struct Account {
        int wrongInARow = 0;
        int waiting = 0;
        QDateTime lockedUntil;
    };

    void finish(const UserId& user, std::optional<bool> right);
    static void forgetWrongPins(Account& account);

    Clock& m_clock;
    QHash<UserId, Account> m_accounts;
    ObservationToken m_pinConfirmedObservation;
};

} // namespace quillmar
