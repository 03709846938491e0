#include "core/VaultSessions/VaultStateManager.h"

#include <algorithm>

#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/PeriodicTask.h"
#include "core/KeyDevices/Key.h"
#include "core/Vault/VaultStateBox.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultSessions/VaultStateManagerSession.h"
#include "core/VaultSessions/VaultStateManagerKeys.h"
#include "core/VaultWeb/VaultWebProtocol.h"

namespace quillmar {

namespace vaultStateDetail {

std::shared_ptr<VaultStateManagerSession> sessionOfUser(User& user)
{
    // Makes the user's manager when it has none yet. A manager of another kind (a double that
    // only answers the account's questions) has no session to poll.
    auto manager = std::dynamic_pointer_cast<VaultSessionManager>(user.sessionManager());
    if (!manager) {
        return nullptr;
    }
    return manager->pollingSession();
}

bool sameSerial(const SerialNumber& a, const SerialNumber& b)
{
    return a.text().toUpper() == b.text().toUpper();
}

bool samePair(const VaultState& a, const VaultState& b)
{
    return a.sessionId == b.sessionId && a.userId == b.userId;
}

} // namespace vaultStateDetail

std::shared_ptr<VaultStateManager> VaultStateManager::start(Dependencies dependencies)
{
    std::shared_ptr<VaultStateManager> manager(new VaultStateManager(std::move(dependencies)));
    std::weak_ptr<VaultStateManager> weakManager = manager;
    // The loop holds the manager weakly, so releasing the manager ends the polling.
    manager->m_task = PeriodicTask::start(
        PollInterval, [weakManager](PeriodicTask&) { return pollOnce(weakManager); }, *manager->m_dependencies.clock);
    return manager;
}

VaultStateManager::VaultStateManager(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
{
    if (!m_dependencies.clock) {
        m_dependencies.clock = &Clock::system();
    }
    if (!m_dependencies.sessionOf) {
        m_dependencies.sessionOf = &vaultStateDetail::sessionOfUser;
    }
    if (!m_dependencies.notifications) {
        m_dependencies.notifications = &NotificationCenter::defaultCenter();
    }
}

VaultStateManager::~VaultStateManager()
{
    if (m_task) {
        m_task->invalidate();
    }
}

QCoro::Task<> VaultStateManager::pollOnce(std::weak_ptr<VaultStateManager> weakSelf)
{
    if (const auto self = weakSelf.lock()) {
        co_await self->checkVaultState();
    }
}

QCoro::Task<> VaultStateManager::checkVaultState()
{
    if (m_polling) {
        co_return;
    }
    const auto self = shared_from_this();
    m_polling = true;
    QList<Entry> polled;
    try {
        polled = entries();
        co_await checkVaultStatus(polled);
    } catch (const std::exception& error) {
        QMLogger::vault().error(u"Failed to get vault status: %@", { LogArgument(error) });
    } catch (...) {
        QMLogger::vault().error(u"Failed to get vault status: %@", { "unknown error" });
    }
    try {
        co_await checkTwoFactorStatus(polled);
    } catch (...) {
        // Each check catches its own failure; this only keeps an unexpected one out of the loop.
        QMLogger::vault().error(u"Failed to get two factor state: %@", { "unknown error" });
    }
    m_polling = false;
}

QList<VaultStateManager::Entry> VaultStateManager::entries() const
{
    QList<Entry> entries;
    for (const auto& user : m_dependencies.userStore->users()) {
        if (auto session = m_dependencies.sessionOf(*user)) {
            entries.append({ user, user->id(), std::move(session) });
        }
    }
    return entries;
}

QCoro::Task<> VaultStateManager::checkVaultStatus(QList<Entry> entries)
{
    QList<VaultSessionId> sent;
    QHash<VaultSessionId, qsizetype> entryOfSession;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        if (entry.user.expired()) {
            continue;
        }
        auto reading = entry.session->sessionId();
        const std::optional<VaultSessionId> sessionId = co_await reading;
        if (sessionId && !m_invalidatedSessions.contains(*sessionId) && !entryOfSession.contains(*sessionId)) {
            sent.append(*sessionId);
            entryOfSession.insert(*sessionId, i);
        }
    }
    // With no session to ask about, nothing is requested, but users without a session still go on to
    // be reset below: else a lone user whose session failed once would never be synced again.
    QList<VaultState> states;
    if (!sent.isEmpty()) {
        auto request = m_dependencies.web->getVaultStatus(sent);
        states = (co_await request).vaultStates;
    }

    // A state speaks for a user only when its session is the one that user's manager was asked about.
    const auto ownerOf = [&](const VaultState& state) -> std::pair<std::shared_ptr<User>, const Entry*> {
        const auto found = entryOfSession.constFind(state.sessionId);
        if (found == entryOfSession.cend()) {
            return {};
        }
        const Entry& entry = entries[*found];
        auto user = entry.user.lock();
        if (!user || user->id() != state.userId) {
            return {};
        }
        return { std::move(user), &entry };
    };

    QList<std::pair<VaultState, std::shared_ptr<User>>> matched;
    QSet<VaultSessionId> answered;
    for (const VaultState& state : states) {
        answered.insert(state.sessionId);
        if (auto user = ownerOf(state).first) {
            matched.append({ state, std::move(user) });
        }
    }
    updateUsers(matched);

    QSet<VaultSessionId> missing;
    for (const VaultSessionId& id : sent) {
        if (!answered.contains(id)) {
            missing.insert(id);
        }
    }
    QList<Entry> resets;
    for (const Entry& entry : entries) {
        if (entry.user.expired()) {
            continue;
        }
        auto reading = entry.session->sessionId();
        const std::optional<VaultSessionId> sessionId = co_await reading;
        if (sessionId && missing.contains(*sessionId)) {
            resets.append(entry);
        } else if ((!sessionId || m_invalidatedSessions.contains(*sessionId))
            && mayRetry(m_sessionRetries, entry.userId)) {
            // Without a usable session the user's changes would never be seen.
            resets.append(entry);
        }
    }
    co_await resetSessions(resets);
    m_invalidatedSessions.unite(missing);

    for (const VaultState& state : states) {
        std::optional<VaultState> unseen = unseenPart(state);
        const auto [user, entry] = ownerOf(state);
        if (!unseen && user && entry->session->holdsChangesForNextState()) {
            // Nothing new, but the session kept changes of its own for this state.
            unseen = state;
            unseen->changedCreds.clear();
        }
        if (!unseen) {
            markSeen(state);
            continue;
        }
        if (!user) {
            continue;
        }
        // A failure stops the poll here; the state stays unseen, so the next poll hands it on again.
        auto update = entry->session->updateVaultState(*unseen);
        co_await update;
        markSeen(state);
    }

    for (const auto& [state, user] : matched) {
        if (!state.groupShareRequests.isEmpty()) {
            updateGroupShareRequest(*user, state);
        }
    }
}

QCoro::Task<> VaultStateManager::resetSessions(QList<Entry> entries)
{
    for (const Entry& entry : entries) {
        const auto user = entry.user.lock();
        if (!user) {
            continue;
        }
        const QString email = user->email();
        QMLogger::vault().info(u"Reset session for %s", { email });
        try {
            auto reset = entry.session->resetSession();
            co_await reset;
            auto reload = entry.session->reloadAllVaultObject();
            co_await reload;
            m_sessionRetries.remove(entry.userId);
        } catch (const std::exception& error) {
            QMLogger::vault().error(u"Failed to reset session for %s: %@", { email, LogArgument(error) });
            recordFailure(m_sessionRetries, entry.userId);
        } catch (...) {
            QMLogger::vault().error(u"Failed to reset session for %s: %@", { email, "unknown error" });
            recordFailure(m_sessionRetries, entry.userId);
        }
    }
}

QCoro::Task<> VaultStateManager::checkTwoFactorStatus(QList<Entry> entries)
{
    for (const Entry& entry : entries) {
        auto user = entry.user.lock();
        if (!user || user->twoFactorPINStatus() != User::TwoFactorPINStatus::unknown
            || !mayRetry(m_twoFactorRetries, entry.userId)) {
            continue;
        }
        const QString email = user->email();
        user.reset();
        try {
            auto check = entry.session->getTwoFactorStatus();
            const bool pinSet = co_await check;
            m_twoFactorRetries.remove(entry.userId);
            if (const auto current = entry.user.lock()) {
                current->setTwoFactorPINStatus(
                    pinSet ? User::TwoFactorPINStatus::set : User::TwoFactorPINStatus::notSet);
            }
        } catch (const std::exception& error) {
            QMLogger::vault().error(u"Failed to get two factor state for %s: %@", { email, LogArgument(error) });
            recordFailure(m_twoFactorRetries, entry.userId);
        } catch (...) {
            QMLogger::vault().error(u"Failed to get two factor state for %s: %@", { email, "unknown error" });
            recordFailure(m_twoFactorRetries, entry.userId);
        }
    }
}

void VaultStateManager::updateUsers(const QList<std::pair<VaultState, std::shared_ptr<User>>>& matched)
{
    bool changed = false;
    for (const auto& [state, user] : matched) {
        for (const KeyStatus& status : state.keyStates) {
            const auto& keys = user->keys();
            const auto key = std::find_if(keys.cbegin(), keys.cend(), [&](const auto& candidate) {
                return vaultStateDetail::sameSerial(candidate->serialNumber(), status.keyId);
            });
            if (key == keys.cend()) {
                continue;
            }
            const QString name = (*key)->name();
            const bool frozen = (*key)->isFrozen();
            (*key)->updateKey(status);
            changed = changed || name != (*key)->name() || frozen != (*key)->isFrozen();
        }
        if (user->appCanSendEmails() != state.appCanSendEmails) {
            user->setAppCanSendEmails(state.appCanSendEmails);
            changed = true;
        }
    }
    // Writing the keychain item on every poll would cost far more than the poll itself.
    if (changed) {
        m_dependencies.userStore->saveUsers();
    }
}

void VaultStateManager::updateGroupShareRequest(User& user, const VaultState& state)
{
    const auto& stored = user.groupShareRequest();
    if (stored && stored->groupShareRequests == state.groupShareRequests) {
        return;
    }
    user.setGroupShareRequest(state);
    m_dependencies.notifications->postOwned(
        VaultStateNotifications::groupShareRequestUpdated.toString(), std::make_unique<VaultStateBox>(state));
}

std::optional<VaultState> VaultStateManager::unseenPart(const VaultState& state) const
{
    const auto previous = std::find_if(m_previousStates.cbegin(), m_previousStates.cend(),
        [&](const VaultState& seen) { return vaultStateDetail::samePair(seen, state); });
    if (previous == m_previousStates.cend()) {
        // The first state of a session is handed on whole, changes or not.
        return state;
    }
    // The service reports every change of the session again at each poll, so after a large import
    // both lists hold hundreds of thousands: each change is looked for among the previous changes of
    // its own item only, never in the whole list.
    QHash<VaultObjectId, QList<qsizetype>> previousOfItem;
    previousOfItem.reserve(previous->changedCreds.size());
    for (qsizetype i = 0; i < previous->changedCreds.size(); ++i) {
        previousOfItem[previous->changedCreds[i].credId].append(i);
    }
    VaultState fresh = state;
    fresh.changedCreds.clear();
    for (const VaultState::ChangeStatus& change : state.changedCreds) {
        const auto seen = previousOfItem.constFind(change.credId);
        const bool known = seen != previousOfItem.cend() && std::any_of(seen->cbegin(), seen->cend(), [&](qsizetype i) {
            return previous->changedCreds[i] == change;
        });
        if (!known) {
            fresh.changedCreds.append(change);
        }
    }
    if (fresh.changedCreds.isEmpty()) {
        return std::nullopt;
    }
    return fresh;
}

void VaultStateManager::markSeen(const VaultState& state)
{
    bool replaced = false;
    for (VaultState& seen : m_previousStates) {
        if (vaultStateDetail::samePair(seen, state)) {
            seen = state;
            replaced = true;
        }
    }
    if (!replaced) {
        m_previousStates.append(state);
    }
}

bool VaultStateManager::mayRetry(const QHash<UserId, Retry>& retries, const UserId& userId) const
{
    const auto retry = retries.constFind(userId);
    return retry == retries.cend() || m_dependencies.clock->now() >= retry->notBefore;
}

void VaultStateManager::recordFailure(QHash<UserId, Retry>& retries, const UserId& userId)
{
    // 30 s after the first failure, doubling up to the longest pause.
    Retry& retry = retries[userId];
    retry.failures = std::min(retry.failures + 1, 16);
    const auto longest = std::chrono::duration_cast<std::chrono::milliseconds>(LongestRetryPause);
    const auto pause = std::min<std::chrono::milliseconds>(PollInterval * (qint64(1) << retry.failures), longest);
    retry.notBefore = m_dependencies.clock->now().addMSecs(pause.count());
}

} // namespace quillmar
