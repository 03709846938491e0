#include "app/BridgeProtocol/PinAttemptLimiter.h"

#include <algorithm>

#include "base/QMLogger.h"
#include "core/Account/AccountNotifications.h"
#include "core/Account/User.h"
#include "core/Foundation/Clock.h"

namespace quillmar {

namespace {

// The pause after `wrongInARow` wrong PINs, once the free ones are used up.
std::chrono::seconds lockout(int wrongInARow)
{
    const int doublings = wrongInARow - PinAttemptLimiter::FreeAttempts;
    std::chrono::seconds pause = PinAttemptLimiter::FirstLockout;
    for (int i = 0; i < doublings && pause < PinAttemptLimiter::LongestLockout; ++i) {
        pause *= 2;
    }
    return std::min(pause, std::chrono::seconds(PinAttemptLimiter::LongestLockout));
}

} // namespace

PinAttemptLimiter::Attempt::Attempt(PinAttemptLimiter& limiter, UserId user)
    : m_limiter(&limiter)
    , m_user(std::move(user))
{
}

PinAttemptLimiter::Attempt::Attempt(Attempt&& other) noexcept
    : m_limiter(std::exchange(other.m_limiter, nullptr))
    , m_user(other.m_user)
{
}

PinAttemptLimiter::Attempt::~Attempt()
{
    finish(std::nullopt);
}

void PinAttemptLimiter::Attempt::wrongPin()
{
    finish(false);
}

void PinAttemptLimiter::Attempt::rightPin()
{
    finish(true);
}

void PinAttemptLimiter::Attempt::finish(std::optional<bool> right)
{
    if (PinAttemptLimiter* limiter = std::exchange(m_limiter, nullptr)) {
        limiter->finish(m_user, right);
    }
}

PinAttemptLimiter::PinAttemptLimiter(Clock& clock, NotificationCenter* center)
    : m_clock(clock)
{
    if (!center) {
        return;
    }
    m_pinConfirmedObservation = center->observe(
        AccountNotifications::twoFactorPinConfirmed.toString(), nullptr, [this](const Notification& notification) {
            const auto* user = qobject_cast<const User*>(notification.object.data());
            // Checks still waiting keep their place: they report to their account when they end.
            const auto found = user ? m_accounts.find(user->id()) : m_accounts.end();
            if (found == m_accounts.end()) {
                return;
            }
            forgetWrongPins(*found);
            if (found->waiting == 0) {
                m_accounts.erase(found);
            }
        });
}

void PinAttemptLimiter::forgetWrongPins(Account& account)
{
    account.wrongInARow = 0;
    account.lockedUntil = QDateTime();
}

bool PinAttemptLimiter::isLockedOut(const UserId& user) const
{
    const auto found = m_accounts.constFind(user);
    return found != m_accounts.constEnd() && found->lockedUntil.isValid() && m_clock.now() < found->lockedUntil;
}

std::optional<PinAttemptLimiter::Attempt> PinAttemptLimiter::begin(const UserId& user)
{
    if (isLockedOut(user)) {
        return std::nullopt;
    }
    Account& account = m_accounts[user];
    // Once the free attempts are used up, one check at a time: each wrong answer lengthens the pause.
    const int allowed = std::max(FreeAttempts - account.wrongInARow, 1);
    if (account.waiting >= allowed) {
        return std::nullopt;
    }
    ++account.waiting;
    return Attempt(*this, user);
}

void PinAttemptLimiter::finish(const UserId& user, std::optional<bool> right)
{
    const auto found = m_accounts.find(user);
    if (found == m_accounts.end()) {
        return;
    }
    Account& account = *found;
    account.waiting = std::max(account.waiting - 1, 0);
    if (right.value_or(false)) {
        forgetWrongPins(account);
    } else if (right.has_value()) {
        ++account.wrongInARow;
        if (account.wrongInARow >= FreeAttempts) {
            const std::chrono::seconds pause = lockout(account.wrongInARow);
            account.lockedUntil = m_clock.now().addSecs(pause.count());
            QMLogger::websocket().error(u"Two-factor PIN checks for %{public}@ refused for %d s after %d wrong PINs",
                { user.uuidString(), qint64(pause.count()), account.wrongInARow });
        }
    }
    if (account.wrongInARow == 0 && account.waiting == 0) {
        m_accounts.erase(found);
    }
}

} // namespace quillmar
