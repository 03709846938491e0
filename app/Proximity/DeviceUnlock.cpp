#include "app/Proximity/DeviceUnlock.h"

#include <QPointer>

#include "base/QMLogger.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Foundation/KeychainStorageKey.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/KeyDeviceKeys.h"
#include "platform/Keychain/Keychain.h"
#include "platform/Keychain/KeychainError.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

namespace {

const QMLogger& deviceUnlockLog()
{
    return QMLogger::generic();
}

// A former version kept the user's login password to type it into the lock screen; nothing reads
// it any more, and every program of the user could.
void deleteStoredDevicePassword(platform::Keychain& keychain)
{
    const QString item = KeychainStorageKey::devicePassword.name;
    try {
        if (keychain.allKeys().contains(item)) {
            keychain.remove(item);
            deviceUnlockLog().notice(u"Deleted the stored device password: the session is unlocked without it");
        }
    } catch (const platform::KeychainError& error) {
        deviceUnlockLog().error(u"Failed to delete the stored device password: %{public}@", { error });
    }
}

} // namespace

DeviceUnlock::DeviceUnlock(std::shared_ptr<UserStore> userStore, std::shared_ptr<AppSettings> settings,
    NotificationCenter& notifications, SleepMonitor& sleepMonitor, Clock& clock,
    std::shared_ptr<platform::Keychain> keychain, Session session, QObject* parent)
    : QObject(parent)
    , m_userStore(std::move(userStore))
    , m_settings(std::move(settings))
    , m_clock(clock)
    , m_session(std::move(session))
{
    if (keychain) {
        deleteStoredDevicePassword(*keychain);
    }
    // Switched off, nothing is listened to any more; switched on, the next event starts again.
    connect(m_settings.get(), &AppSettings::preferencesChangedSubject, this,
        [this](AppSettings::MonitoredPreference preference) {
            if (preference == AppSettings::MonitoredPreference::deviceUnlock && !settingIsOn()) {
                m_keyboardMonitor.reset();
            }
        });
    m_keyRangeObservation = notifications.observe(KeyDeviceKeys::keyRangeUpdated, this, [this](const Notification&) {
        runDetached(onKeyRangeUpdated(), deviceUnlockLog(), QStringLiteral("Key range event"));
    });
    const QPointer<DeviceUnlock> self(this);
    // Keys prove their presence again after the displays or the system slept.
    m_screenSleepRegistration = sleepMonitor.addObserverForScreenSleep([self]() -> QCoro::Task<> {
        if (self) {
            self->setActiveKeysOutOfRange();
        }
        co_return;
    });
    m_sleepRegistration = sleepMonitor.addObserverForSleep([self]() -> QCoro::Task<> {
        if (self) {
            self->m_suspended = true;
            self->setActiveKeysOutOfRange();
        }
        co_return;
    });
    m_wakeRegistration = sleepMonitor.addObserverForWake([self]() -> QCoro::Task<> {
        if (self) {
            self->m_suspended = false;
            self->m_wokeAt = self->m_clock.now();
        }
        co_return;
    });
    m_lockScreenRegistration = sleepMonitor.addObserverForLockScreen([self]() -> QCoro::Task<> {
        if (self) {
            co_await self->onLockScreenShown();
        }
    });
    m_unlockScreenRegistration = sleepMonitor.addObserverForUnlockScreen([self]() -> QCoro::Task<> {
        if (self) {
            self->m_isLockScreenShown = false;
            self->m_lockedWhileAway = false;
        }
        co_return;
    });
    runDetached(judgeLockScreenAtStart(), deviceUnlockLog(), QStringLiteral("Lock screen check at start"));
}

bool DeviceUnlock::settingIsOn() const
{
    return m_settings->groupStore()->value(SettingsKeys::deviceUnlock);
}

AppSettings::DeviceUnlockUserIntent DeviceUnlock::userIntent() const
{
    return m_settings->standardStore()->value(SettingsKeys::deviceUnlockUserIntent);
}

QCoro::Task<bool> DeviceUnlock::isScreenLocked()
{
    auto locked = m_session.lock->isLocked();
    const std::optional<bool> state = co_await locked;
    co_return state.value_or(false);
}

void DeviceUnlock::setActiveKeysOutOfRange()
{
    for (const std::shared_ptr<Key>& key : m_userStore->allActiveKeys()) {
        key->recheckPresence();
    }
}

bool DeviceUnlock::aroundSuspend() const
{
    return m_suspended || (m_wokeAt && m_wokeAt->msecsTo(m_clock.now()) <= AfterWake.count() * 1000);
}

QCoro::Task<bool> DeviceUnlock::lockScreenCameWhileAway()
{
    if (aroundSuspend()) {
        co_return true;
    }
    // Without an idle time a lock by hand cannot be told from one while away: it counts as by hand.
    if (!m_session.idle->isAvailable()) {
        co_return false;
    }
    auto reading = m_session.idle->hidIdleTime();
    const double idle = co_await reading;
    co_return idle >= double(AwayIdle.count());
}

QCoro::Task<> DeviceUnlock::judgeLockScreenAtStart()
{
    const QPointer<DeviceUnlock> self(this);
    auto locked = isScreenLocked();
    const bool lockedAtStart = co_await locked;
    // A lock screen already up is one nobody here saw come: it stays.
    if (self && lockedAtStart && !m_isLockScreenShown) {
        m_isLockScreenShown = true;
        m_lockedWhileAway = false;
        deviceUnlockLog().info(u"Screen locked at start: left for the user to unlock");
    }
}

QCoro::Task<> DeviceUnlock::onLockScreenShown()
{
    const QPointer<DeviceUnlock> self(this);
    m_isLockScreenShown = true;
    m_lockedWhileAway = false;
    auto judging = lockScreenCameWhileAway();
    const bool away = co_await judging;
    if (!self || !m_isLockScreenShown) {
        co_return;
    }
    m_lockedWhileAway = away;
    if (!away) {
        deviceUnlockLog().info(u"Screen locked by hand: left for the user to unlock");
    }
    Q_EMIT lockScreenJudged();
    startKeyboardMonitoring();
}

QCoro::Task<bool> DeviceUnlock::mayUnlockNow()
{
    if (!m_isLockScreenShown || !m_lockedWhileAway) {
        co_return false;
    }
    const QPointer<DeviceUnlock> self(this);
    auto locked = isScreenLocked();
    const bool screenLocked = co_await locked;
    co_return self&& screenLocked&& m_isLockScreenShown&& m_lockedWhileAway;
}

QCoro::Task<> DeviceUnlock::onKeyRangeUpdated()
{
    if (!settingIsOn() || !m_isLockScreenShown || !m_lockedWhileAway) {
        co_return;
    }
    const QPointer<DeviceUnlock> self(this);
    auto test = mayUnlockNow();
    if (co_await test && self) {
        deviceUnlockLog().info(u"Unlock computer with key notification");
        startKeyboardMonitoring();
    }
}

void DeviceUnlock::startKeyboardMonitoring()
{
    if (!settingIsOn()) {
        m_keyboardMonitor.reset();
        return;
    }
    if (!m_isLockScreenShown || !m_lockedWhileAway) {
        return;
    }
    if (userIntent() == AppSettings::DeviceUnlockUserIntent::none) {
        const QList<std::shared_ptr<Key>> keys = m_userStore->allActiveKeys();
        if (!keys.isEmpty()) {
            tryUnlockingWith(keys.constFirst());
        }
        return;
    }
    if (!m_keyboardMonitor) {
        m_keyboardMonitor = std::make_unique<KeyboardMonitor>(m_session.keyEvents, deviceUnlockLog(),
            [this](
                platform::KeyEvent::Type type, const platform::KeyEvent& event) { handleKeyboardEvent(type, event); });
    }
    if (m_keyboardMonitor->isKeyboardMonitoring()) {
        return;
    }
    deviceUnlockLog().debug(u"Start monitoring keyboard");
    m_keyboardMonitor->start({ platform::KeyEvent::Type::flagsChanged });
}

void DeviceUnlock::handleKeyboardEvent(platform::KeyEvent::Type type, const platform::KeyEvent& event)
{
    if (!settingIsOn() || !m_isLockScreenShown || !m_lockedWhileAway || !checkUserIntent(type, event)) {
        return;
    }
    runDetached(onKeyboardEvent(), deviceUnlockLog(), QStringLiteral("Modifier key at the lock screen"));
}

QCoro::Task<> DeviceUnlock::onKeyboardEvent()
{
    const QPointer<DeviceUnlock> self(this);
    auto test = mayUnlockNow();
    if (!co_await test || !self) {
        co_return;
    }
    const QList<std::shared_ptr<Key>> keys = m_userStore->allActiveKeys();
    if (!keys.isEmpty()) {
        tryUnlockingWith(keys.constFirst());
    }
}

bool DeviceUnlock::checkUserIntent(platform::KeyEvent::Type type, const platform::KeyEvent& event) const
{
    if (type != platform::KeyEvent::Type::flagsChanged) {
        return false;
    }
    deviceUnlockLog().info(u"Check user intent %{public}llx", { QString::number(event.modifiers, 16) });
    using Intent = AppSettings::DeviceUnlockUserIntent;
    using Modifier = platform::KeyEvent::Modifier;
    switch (userIntent()) {
    case Intent::none:
        return false;
    case Intent::shift:
        return event.modifiers & Modifier::shift;
    case Intent::command:
        return event.modifiers & Modifier::super;
    case Intent::control:
        return event.modifiers & Modifier::control;
    case Intent::option:
        return event.modifiers & Modifier::alternate;
    }
    return false;
}

void DeviceUnlock::tryUnlockingWith(std::shared_ptr<Key> key)
{
    runDetached(unlockScreen(std::move(key)), deviceUnlockLog(), QStringLiteral("Unlock attempt"));
}

QCoro::Task<> DeviceUnlock::unlockScreen(std::shared_ptr<Key> key)
{
    if (m_unlockingInProgress) {
        co_return;
    }
    m_unlockingInProgress = true;
    const QPointer<DeviceUnlock> self(this);
    const std::shared_ptr<platform::SessionLock> lock = m_session.lock;
    deviceUnlockLog().info(u"Try unlocking screen with %s", { key->name() });
    // The display stays lit while the attempt runs.
    auto inhibiting = lock->inhibitIdle(QStringLiteral("Quillmar"), QStringLiteral("Login with Quillmar"));
    std::unique_ptr<platform::IdleInhibitor> inhibitor = co_await inhibiting;
    if (!self) {
        co_return;
    }
    if (!inhibitor) {
        deviceUnlockLog().error(u"Failed to make power assertion");
        m_unlockingInProgress = false;
        co_return;
    }
    auto waiting = m_clock.sleep(UnlockDelay);
    co_await waiting;
    if (!self) {
        co_return;
    }
    auto first = mayUnlockNow();
    if (co_await first && self) {
        auto second = mayUnlockNow();
        if (co_await second && self) {
            auto unlocking = lock->unlock();
            const std::optional<QString> failure = co_await unlocking;
            if (failure) {
                deviceUnlockLog().error(u"Failed to unlock screen: %@", { *failure });
            }
        } else if (self) {
            deviceUnlockLog().info(u"Scren is already unlocked or lock screen is hidden");
        }
    }
    inhibitor.reset();
    if (self) {
        m_unlockingInProgress = false;
    }
}

} // namespace quillmar
