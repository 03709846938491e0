#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QObject>

#include <qcoro/qcorotask.h>

#include "app/Proximity/KeyboardMonitor.h"
#include "app/Proximity/DeviceUnlockProtocol.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/SleepMonitor.h"
#include "platform/Keyboard/KeyEventSource.h"
#include "platform/Session/IOService.h"
#include "platform/Session/SessionLock.h"

namespace quillmar::platform {
class Keychain;
}

namespace quillmar {

class Clock;
class Key;
class UserStore;

// Lifts the session's lock screen for a user whose key is present, through the session's own unlock
// request: no password is stored, read or typed. Only a lock screen that came while the user was
// away is lifted (input idle for 5 s or more when it appeared, or around a suspend); one the user
// brought up by hand stays, whatever key or modifier comes. With the setting `deviceUnlock` on it
// unlocks as soon as a key is present (intent Automatic), or when the user, with a key present,
// presses the modifier chosen in `deviceUnlockUserIntent`. Both settings are read at every event.
// Lives on the main thread.
class DeviceUnlock : public QObject, public DeviceUnlockProtocol {
    Q_OBJECT

public:
    // What it reads and asks of the desktop session.
    struct Session {
        std::shared_ptr<platform::SessionLock> lock;
        std::shared_ptr<platform::IOService> idle;
        std::shared_ptr<platform::KeyEventSource> keyEvents;
    };

    // Deletes a device password a former version left in `keychain`.
    DeviceUnlock(std::shared_ptr<UserStore> userStore, std::shared_ptr<AppSettings> settings,
        NotificationCenter& notifications, SleepMonitor& sleepMonitor, Clock& clock,
        std::shared_ptr<platform::Keychain> keychain, Session session, QObject* parent = nullptr);

    // Whether the session's screen is locked; a state nobody can tell counts as unlocked.
    QCoro::Task<bool> isScreenLocked();
    // Unlocks now (Automatic) or listens for the chosen modifier, when the setting is on and the
    // lock screen came while the user was away.
    void startKeyboardMonitoring();
    // A key event heard while listening.
    void handleKeyboardEvent(platform::KeyEvent::Type type, const platform::KeyEvent& event);
    // Whether `event` shows the chosen modifier held: its press, not its release.
    bool checkUserIntent(platform::KeyEvent::Type type, const platform::KeyEvent& event) const;
    // One attempt; refused while another runs.
    QCoro::Task<> unlockScreen(std::shared_ptr<Key> key);

    bool isLockScreenShown() const { return m_isLockScreenShown; }
    // Whether the lock screen showing came while the user was away.
    bool isLockedWhileAway() const { return m_lockedWhileAway; }
    bool isUnlockingInProgress() const { return m_unlockingInProgress; }
    bool isKeyboardMonitoring() const { return m_keyboardMonitor && m_keyboardMonitor->isKeyboardMonitoring(); }

Q_SIGNALS:
    // The lock screen that appeared has been judged (by hand or while away).
    void lockScreenJudged();

private:
    static constexpr std::chrono::seconds AwayIdle { 5 };
    static constexpr std::chrono::seconds AfterWake { 5 };
    static constexpr std::chrono::milliseconds UnlockDelay { 500 };

    bool settingIsOn() const;
    AppSettings::DeviceUnlockUserIntent userIntent() const;
    bool aroundSuspend() const;
    QCoro::Task<bool> lockScreenCameWhileAway();
    // The screen is locked by a lock screen that may be lifted.
    QCoro::Task<bool> mayUnlockNow();
    void setActiveKeysOutOfRange();
    void tryUnlockingWith(std::shared_ptr<Key> key);
    QCoro::Task<> onKeyRangeUpdated();
    QCoro::Task<> onLockScreenShown();
    QCoro::Task<> onKeyboardEvent();
    QCoro::Task<> judgeLockScreenAtStart();

    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<AppSettings> m_settings;
    Clock& m_clock;
    Session m_session;

    bool m_isLockScreenShown = false;
    bool m_lockedWhileAway = false;
    bool m_unlockingInProgress = false;
    // Between the system's suspend and its resume.
    bool m_suspended = false;
    std::optional<QDateTime> m_wokeAt;
    std::unique_ptr<KeyboardMonitor> m_keyboardMonitor;

    ObservationToken m_keyRangeObservation;
    SleepMonitor::Registration m_screenSleepRegistration;
    SleepMonitor::Registration m_sleepRegistration;
    SleepMonitor::Registration m_wakeRegistration;
    SleepMonitor::Registration m_lockScreenRegistration;
    SleepMonitor::Registration m_unlockScreenRegistration;
};

} // namespace quillmar
