#pragma once

#include <memory>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include "app/Proximity/AutolockMonitorProtocol.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/NotificationCenter.h"

namespace quillmar {

class Clock;
class Timer;
class User;
class UserStore;

// Locks the vault of a user signed in by key once that user's keys have stayed away for the interval
// of `autolockAppInterval`. A user signed in by password counts as signed in by key from the moment
// one of the user's keys vouches (unfrozen and authenticated) until the user is locked: a sign-in,
// pairing or new key by password would otherwise never lock when the key leaves. For every such user
// it keeps at most one one-shot timer: armed when a key event or a change of the user's state finds
// the user signed in by key, with an unfrozen key, and no key vouching; disarmed when a key vouches
// again or the user is no longer signed in by key. A timer that is already running keeps the interval
// it was started with. When it fires and still no key vouches, the user is marked manually locked and
// the authentication state is invalidated, which brings the password gate back. Lives on the main
// thread.
class AutolockMonitor : public QObject, public AutolockMonitorProtocol {
    Q_OBJECT

public:
    AutolockMonitor(std::shared_ptr<UserStore> userStore, std::shared_ptr<AppSettings> settings,
        NotificationCenter& notifications, Clock& clock, QObject* parent = nullptr);
    ~AutolockMonitor() override;

    // Brings the timers in line with the users and their keys.
    void scheduleTimers();
    // The action of the timer of the user with `id`.
    void lockUser(const UserId& id);
    // Stops every timer.
    void cancelAll();

    bool hasTimer(const UserId& id) const;
    bool lockedSinceKeysLeft(const UserId& id) const override;
    bool countsAsSignedInByKey(const UserId& id) const override;

private:
    // Follows the state of every user of the store, then brings the timers in line.
    void watchUsers();
    void noteKeysPresent();
    AppSettings::AutolockAppInterval interval() const;
    void preferenceChanged(AppSettings::MonitoredPreference preference);
    void cancel(const UserId& id);

    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<AppSettings> m_settings;
    Clock& m_clock;
    ObservationToken m_keyRangeObservation;
    QHash<UserId, QPointer<Timer>> m_timers;
    // The users this monitor locked, until a key vouches for them or they sign in again.
    QSet<UserId> m_lockedByMonitor;
    // The users signed in by password for whom a key has vouched since.
    QSet<UserId> m_keyPresentSincePassword;
};

} // namespace quillmar
