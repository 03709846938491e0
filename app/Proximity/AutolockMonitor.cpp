#include "app/Proximity/AutolockMonitor.h"

#include <algorithm>
#include <chrono>

#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/KeyDeviceKeys.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

namespace autolockDetail {

bool vouches(const Key& key)
{
    return !key.isFrozen() && key.authenticated();
}

bool anyKeyVouches(const User& user)
{
    return std::any_of(
        user.keys().begin(), user.keys().end(), [](const std::shared_ptr<Key>& key) { return key && vouches(*key); });
}

bool hasUnfrozenKey(const User& user)
{
    return std::any_of(user.keys().begin(), user.keys().end(),
        [](const std::shared_ptr<Key>& key) { return key && !key->isFrozen(); });
}

bool signedInByKey(const User& user)
{
    return user.authenticationState() == User::AuthenticationState::authenticatedByKey;
}

bool signedInByPassword(const User& user)
{
    return user.authenticationState() == User::AuthenticationState::authenticatedByPassword;
}

} // namespace autolockDetail

AutolockMonitor::AutolockMonitor(std::shared_ptr<UserStore> userStore, std::shared_ptr<AppSettings> settings,
    NotificationCenter& notifications, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_userStore(std::move(userStore))
    , m_settings(std::move(settings))
    , m_clock(clock)
{
    connect(m_settings.get(), &AppSettings::preferencesChangedSubject, this, &AutolockMonitor::preferenceChanged);
    m_keyRangeObservation = notifications.observe(
        KeyDeviceKeys::keyRangeUpdated, this, [this](const Notification&) { scheduleTimers(); });
    // A sign-in while a key is already present brings no key event: the users' own changes count too.
    connect(m_userStore.get(), &UserStore::usersChanged, this, &AutolockMonitor::watchUsers);
    watchUsers();
}

AutolockMonitor::~AutolockMonitor()
{
    cancelAll();
}

AppSettings::AutolockAppInterval AutolockMonitor::interval() const
{
    return m_settings->groupStore()->value(SettingsKeys::autolockAppInterval);
}

void AutolockMonitor::preferenceChanged(AppSettings::MonitoredPreference preference)
{
    if (preference != AppSettings::MonitoredPreference::autolockAppInterval) {
        return;
    }
    if (interval() == AppSettings::AutolockAppInterval::never) {
        cancelAll();
    } else {
        scheduleTimers();
    }
}

void AutolockMonitor::watchUsers()
{
    for (const std::shared_ptr<User>& user : m_userStore->users()) {
        connect(user.get(), &User::authenticationStateChanged, this, &AutolockMonitor::scheduleTimers,
            Qt::UniqueConnection);
    }
    scheduleTimers();
}

void AutolockMonitor::noteKeysPresent()
{
    using namespace autolockDetail;
    for (const std::shared_ptr<User>& user : m_userStore->users()) {
        if (!signedInByPassword(*user)) {
            m_keyPresentSincePassword.remove(user->id());
        } else if (anyKeyVouches(*user)) {
            m_keyPresentSincePassword.insert(user->id());
        }
    }
}

bool AutolockMonitor::countsAsSignedInByKey(const UserId& id) const
{
    const std::shared_ptr<User> user = m_userStore->getUser(id);
    if (!user) {
        return false;
    }
    return autolockDetail::signedInByKey(*user)
        || (autolockDetail::signedInByPassword(*user) && m_keyPresentSincePassword.contains(id));
}

void AutolockMonitor::scheduleTimers()
{
    // Kept also while auto-lock is off: the walk-away lock asks, and the setting may come back on.
    noteKeysPresent();
    const AppSettings::AutolockAppInterval current = interval();
    if (current == AppSettings::AutolockAppInterval::never) {
        return;
    }
    for (const std::shared_ptr<User>& user : m_userStore->users()) {
        using namespace autolockDetail;
        if (user->authenticated() || anyKeyVouches(*user)) {
            m_lockedByMonitor.remove(user->id());
        }
        // The countdown runs while the user counts as signed in by key but no key vouches any more: a
        // key that left starts it, a key that came back (or any other way out of the key state) ends it.
        const bool keysAway = countsAsSignedInByKey(user->id()) && hasUnfrozenKey(*user) && !anyKeyVouches(*user);
        if (!keysAway) {
            cancel(user->id());
            continue;
        }
        if (hasTimer(user->id())) {
            continue;
        }
        Timer* timer = m_clock.createTimer(this);
        timer->setSingleShot(true);
        connect(timer, &Timer::timeout, this, [this, id = user->id()] { lockUser(id); });
        timer->start(std::chrono::seconds(rawValue(current)));
        m_timers.insert(user->id(), timer);
    }
}

void AutolockMonitor::lockUser(const UserId& id)
{
    cancel(id);
    if (interval() == AppSettings::AutolockAppInterval::never) {
        return;
    }
    const std::shared_ptr<User> user = m_userStore->getUser(id);
    if (!user) {
        return;
    }
    using namespace autolockDetail;
    if (!hasUnfrozenKey(*user) || !user->authenticated() || !countsAsSignedInByKey(id) || anyKeyVouches(*user)) {
        return;
    }
    user->setManuallyLocked(true);
    user->invalidateAuthenticationState();
    m_lockedByMonitor.insert(id);
}

bool AutolockMonitor::lockedSinceKeysLeft(const UserId& id) const
{
    if (!m_lockedByMonitor.contains(id)) {
        return false;
    }
    const std::shared_ptr<User> user = m_userStore->getUser(id);
    return user && !user->authenticated() && !autolockDetail::anyKeyVouches(*user);
}

void AutolockMonitor::cancelAll()
{
    for (const QPointer<Timer>& timer : std::as_const(m_timers)) {
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    }
    m_timers.clear();
}

void AutolockMonitor::cancel(const UserId& id)
{
    const QPointer<Timer> timer = m_timers.take(id);
    if (timer) {
        timer->stop();
        timer->deleteLater();
    }
}

bool AutolockMonitor::hasTimer(const UserId& id) const
{
    const QPointer<Timer> timer = m_timers.value(id);
    return timer && timer->isActive();
}

} // namespace quillmar
