#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Vault/VaultState.h"
#include "core/VaultSessions/VaultStateManagerProtocol.h"

namespace quillmar {

class Clock;
class NotificationCenter;
class PeriodicTask;
class User;
class UserStore;
class VaultStateManagerSession;
class VaultWebProtocol;

// Keeps the open vault sessions of every signed-in user in step with the web service: one
// "vault-status" request per poll covers all of them; new item changes go to the user's session
// manager, sessions the service no longer reports are renewed and their items reloaded, and the
// paired keys, the e-mail permission and the pending group share requests are brought up to date.
// After each poll, users whose two-factor PIN status is still unknown are asked for it.
//
// Polls run on the main thread, the first at once and each next one a fixed pause after the previous
// ended. A poll that fails invalidates and resets nothing: the sessions were not shown to be gone.
// A user whose session cannot be opened, or whose two-factor status cannot be read, is asked again
// only after a growing pause, so a user without a working credential does not cost a round of
// requests every poll. What a state says about keys, the e-mail permission and group requests is
// taken only from a state whose session belongs to that user's manager, and only for that user.
class VaultStateManager : public VaultStateManagerProtocol, public std::enable_shared_from_this<VaultStateManager> {
public:
    static constexpr std::chrono::seconds PollInterval { 15 };
    // The longest pause before a user with failing sessions or status checks is tried again.
    static constexpr std::chrono::minutes LongestRetryPause { 15 };

    // The user's session manager as the polling sees it; none for a user it cannot poll.
    using SessionOf = std::function<std::shared_ptr<VaultStateManagerSession>(User&)>;

    struct Dependencies {
        std::shared_ptr<VaultWebProtocol> web;
        std::shared_ptr<UserStore> userStore;
        // The user's own session manager (`User::sessionManager()`, made when it has none) when none
        // is given.
        SessionOf sessionOf;
        // The system clock when none is given.
        Clock* clock = nullptr;
        // The default centre when none is given.
        NotificationCenter* notifications = nullptr;
    };

    // Builds the manager and starts polling: the first poll runs at once.
    static std::shared_ptr<VaultStateManager> start(Dependencies dependencies);
    // Stops polling; a poll in progress is the last.
    ~VaultStateManager() override;

    // One poll. The polling loop is its only caller; a call while a poll runs returns at once.
    QCoro::Task<> checkVaultState() override;

private:
    // One user of the poll, as it stood when the poll began. The user is held weakly: a user who
    // signs out during the poll is skipped from then on.
    struct Entry {
        std::weak_ptr<User> user;
        UserId userId;
        std::shared_ptr<VaultStateManagerSession> session;
    };
    // When a user that failed may be tried again.
    struct Retry {
        int failures = 0;
        QDateTime notBefore;
    };

    explicit VaultStateManager(Dependencies dependencies);

    static QCoro::Task<> pollOnce(std::weak_ptr<VaultStateManager> weakSelf);

    QList<Entry> entries() const;
    QCoro::Task<> checkVaultStatus(QList<Entry> entries);
    QCoro::Task<> resetSessions(QList<Entry> entries);
    QCoro::Task<> checkTwoFactorStatus(QList<Entry> entries);
    void updateUsers(const QList<std::pair<VaultState, std::shared_ptr<User>>>& matched);
    void updateGroupShareRequest(User& user, const VaultState& state);
    // The part of `state` not seen before, or none when everything in it was.
    std::optional<VaultState> unseenPart(const VaultState& state) const;
    void markSeen(const VaultState& state);

    bool mayRetry(const QHash<UserId, Retry>& retries, const UserId& userId) const;
    void recordFailure(QHash<UserId, Retry>& retries, const UserId& userId);

    Dependencies m_dependencies;
    std::shared_ptr<PeriodicTask> m_task;
    bool m_polling = false;
    // The last state applied for each pair of session and user; entries are replaced, never removed.
    QList<VaultState> m_previousStates;
    // Sessions the service left out of an answer: never asked about again.
    QSet<VaultSessionId> m_invalidatedSessions;
    QHash<UserId, Retry> m_sessionRetries;
    QHash<UserId, Retry> m_twoFactorRetries;
};

} // namespace quillmar
