#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "base/EnumTable.h"
#include "core/Foundation/BiometricProbe.h"

namespace quillmar {

namespace platform {
class SettingsStore;
} // namespace platform

// What the user's preferences mean beyond their storage. The settings themselves are declared once in
// SettingsKeys.h and read, written and observed through their suite (`SettingsStore::value`,
// `setValue`, `connectSetting`): ten live in the application-group suite, shared with the browser
// extension, and `deviceUnlockUserIntent` and `keyRange` in the standard suite.
//
// Writes of `autolockAppInterval`, `deviceUnlock` and `lockOnWalkAway` through the setters here are
// announced on `preferencesChangedSubject`, synchronously on the writing thread, whether or not the
// value changed; subscribers re-read the setting. Writes straight to the suite are not announced.
class AppSettings : public QObject {
    Q_OBJECT

public:
    // How often the vault password is asked for again.
    enum class RequirePasswordInterval : int { oneDay = 1, oneWeek = 2, twoWeeks = 3, oneMonth = 4, never = 5 };
    Q_ENUM(RequirePasswordInterval)

    // Seconds until the vault locks after the application quits.
    enum class AutolockOnExitInterval : int {
        immediately = 0,
        fifteenSeconds = 15,
        thirtySeconds = 30,
        oneMinute = 60,
        twoMinutes = 120,
        fiveMinutes = 300,
    };
    Q_ENUM(AutolockOnExitInterval)

    // Seconds until the vault locks once the key is away; `never` is -1.
    enum class AutolockAppInterval : int {
        fifteenSeconds = 15,
        thirtySeconds = 30,
        oneMinute = 60,
        twoMinutes = 120,
        fiveMinutes = 300,
        never = -1,
    };
    Q_ENUM(AutolockAppInterval)

    // Seconds of idleness before the display sleeps once the key is away.
    enum class LockOnWalkAwayTimeout : int {
        fifteenSeconds = 15,
        thirtySeconds = 30,
        oneMinute = 60,
        twoMinutes = 120,
        fiveMinutes = 300,
    };
    Q_ENUM(LockOnWalkAwayTimeout)

    // The key the user presses at the lock screen to have device unlock act.
    enum class DeviceUnlockUserIntent : int { none = 0, shift = 1, command = 2, control = 3, option = 4 };
    Q_ENUM(DeviceUnlockUserIntent)

    // How near a key must be to count as in range. Encodes as its bare raw integer.
    enum class KeyRange : int { close = 0, near = 1, far = 2 };
    Q_ENUM(KeyRange)

    // The settings whose writes are announced; raw values are the settings' keys.
    enum class MonitoredPreference { autolockAppInterval, deviceUnlock, lockOnWalkAway };
    Q_ENUM(MonitoredPreference)

    // `groupStore` is the application-group suite; when it is absent those settings fall back to
    // `standardStore`, which must be given. Without a `biometricProbe` the machine counts as having
    // no biometrics.
    AppSettings(std::shared_ptr<platform::SettingsStore> groupStore,
        std::shared_ptr<platform::SettingsStore> standardStore, BiometricProbe biometricProbe = {},
        QObject* parent = nullptr);
    ~AppSettings() override;

    // The suite of the application-group settings (the standard suite where there is no group suite),
    // and the standard suite.
    const std::shared_ptr<platform::SettingsStore>& groupStore() const { return m_groupStore; }
    const std::shared_ptr<platform::SettingsStore>& standardStore() const { return m_standardStore; }

    // Store the value, then announce it.
    void setAutolockAppInterval(AutolockAppInterval value);
    void setDeviceUnlock(bool value);
    void setLockOnWalkAway(bool value);

    // The signal-strength offset in dB of the current key range.
    double RSSIThreshold() const;

    // Whether the owner's biometrics can be checked on this machine now.
    bool isBiometricAuthAvailable() const;
    // The display name of the machine's kind of biometry, as the probe gives it; empty without one.
    QString biometryType() const;

    // Puts `useBiometric` and `requirePasswordInterval` back to their defaults; nothing else, and
    // nothing is announced.
    void resetAll();

    // Seconds; `never` is 2^63. Also the interval's identity in pickers.
    static double timeInterval(RequirePasswordInterval value);
    static double RSSIThreshold(KeyRange value);

Q_SIGNALS:
    void preferencesChangedSubject(quillmar::AppSettings::MonitoredPreference preference);

private:
    std::shared_ptr<platform::SettingsStore> m_groupStore;
    std::shared_ptr<platform::SettingsStore> m_standardStore;
    BiometricProbe m_biometricProbe;
};

// Raw values are what the suites store; texts are what pickers show.
template <>
inline constexpr auto
    enumTable<AppSettings::RequirePasswordInterval> = makeEnumTable<AppSettings::RequirePasswordInterval, int>(
        u"RequirePasswordInterval",
        { { AppSettings::RequirePasswordInterval::oneDay, 1, u"Every day" },
            { AppSettings::RequirePasswordInterval::oneWeek, 2, u"Every week" },
            { AppSettings::RequirePasswordInterval::twoWeeks, 3, u"Every 2 weeks" },
            { AppSettings::RequirePasswordInterval::oneMonth, 4, u"Every 30 days" },
            { AppSettings::RequirePasswordInterval::never, 5, u"Never" } });

template <>
inline constexpr auto
    enumTable<AppSettings::AutolockOnExitInterval> = makeEnumTable<AppSettings::AutolockOnExitInterval, int>(
        u"AutolockOnExitInterval",
        { { AppSettings::AutolockOnExitInterval::immediately, 0, u"Immediately" },
            { AppSettings::AutolockOnExitInterval::fifteenSeconds, 15, u"15 seconds" },
            { AppSettings::AutolockOnExitInterval::thirtySeconds, 30, u"30 seconds" },
            { AppSettings::AutolockOnExitInterval::oneMinute, 60, u"1 minute" },
            { AppSettings::AutolockOnExitInterval::twoMinutes, 120, u"2 minutes" },
            { AppSettings::AutolockOnExitInterval::fiveMinutes, 300, u"5 minutes" } });

template <>
inline constexpr auto
    enumTable<AppSettings::AutolockAppInterval> = makeEnumTable<AppSettings::AutolockAppInterval, int>(
        u"AutolockAppInterval",
        { { AppSettings::AutolockAppInterval::fifteenSeconds, 15, u"15 seconds" },
            { AppSettings::AutolockAppInterval::thirtySeconds, 30, u"30 seconds" },
            { AppSettings::AutolockAppInterval::oneMinute, 60, u"1 minute" },
            { AppSettings::AutolockAppInterval::twoMinutes, 120, u"2 minutes" },
            { AppSettings::AutolockAppInterval::fiveMinutes, 300, u"5 minutes" },
            { AppSettings::AutolockAppInterval::never, -1, u"Never" } });

template <>
inline constexpr auto
    enumTable<AppSettings::LockOnWalkAwayTimeout> = makeEnumTable<AppSettings::LockOnWalkAwayTimeout, int>(
        u"LockOnWalkAwayTimeout",
        { { AppSettings::LockOnWalkAwayTimeout::fifteenSeconds, 15, u"15 Seconds" },
            { AppSettings::LockOnWalkAwayTimeout::thirtySeconds, 30, u"30 Seconds" },
            { AppSettings::LockOnWalkAwayTimeout::oneMinute, 60, u"1 Minute" },
            { AppSettings::LockOnWalkAwayTimeout::twoMinutes, 120, u"2 Minutes" },
            { AppSettings::LockOnWalkAwayTimeout::fiveMinutes, 300, u"5 Minutes" } });

template <>
inline constexpr auto
    enumTable<AppSettings::DeviceUnlockUserIntent> = makeEnumTable<AppSettings::DeviceUnlockUserIntent, int>(
        u"DeviceUnlockUserIntent",
        { { AppSettings::DeviceUnlockUserIntent::none, 0, u"Automatic" },
            { AppSettings::DeviceUnlockUserIntent::shift, 1, u"Shift Key" },
            { AppSettings::DeviceUnlockUserIntent::command, 2, u"Command Key" },
            { AppSettings::DeviceUnlockUserIntent::control, 3, u"Control Key" },
            { AppSettings::DeviceUnlockUserIntent::option, 4, u"Option Key" } });

template <>
inline constexpr auto enumTable<AppSettings::KeyRange> = makeEnumTable<AppSettings::KeyRange, int>(u"KeyRange",
    { { AppSettings::KeyRange::close, 0, u"Close" }, { AppSettings::KeyRange::near, 1, u"Near" },
        { AppSettings::KeyRange::far, 2, u"Far" } });

template <>
inline constexpr auto
    enumTable<AppSettings::MonitoredPreference> = makeEnumTable<AppSettings::MonitoredPreference, QStringView>(
        u"MonitoredPreference",
        { { AppSettings::MonitoredPreference::autolockAppInterval, u"autolockAppInterval" },
            { AppSettings::MonitoredPreference::deviceUnlock, u"deviceUnlock" },
            { AppSettings::MonitoredPreference::lockOnWalkAway, u"lockOnWalkAway" } });

} // namespace quillmar
