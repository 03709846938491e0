#pragma once

#include <array>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "core/Foundation/BiometricProbe.h"
#include "core/Foundation/JsonCoding.h"
#include "platform/Settings/SettingKey.h"
#include "platform/Settings/StoredSetting.h"

namespace quillmar {

namespace platform {
class SettingsStore;
} // namespace platform

// The user's persistent preferences. Ten settings live in the application-group suite, shared with the
// browser extension; `deviceUnlockUserIntent` and `keyRange` in the standard suite. Values live in the
// suites, not here, so every reader in every process sees the same values. Reads and writes are safe
// from any thread.
//
// Writes of `autolockAppInterval`, `deviceUnlock` and `lockOnWalkAway` through their setters are
// announced on `preferencesChangedSubject`, synchronously on the writing thread, whether or not the
// value changed; subscribers re-read the setting. Writes through a binding are not announced.
class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool useBiometric READ useBiometric WRITE setUseBiometric NOTIFY useBiometricChanged)
    Q_PROPERTY(RequirePasswordInterval requirePasswordInterval READ requirePasswordInterval WRITE
            setRequirePasswordInterval NOTIFY requirePasswordIntervalChanged)
    Q_PROPERTY(AutolockOnExitInterval autolockOnExitInterval READ autolockOnExitInterval WRITE setAutolockOnExitInterval
            NOTIFY autolockOnExitIntervalChanged)
    Q_PROPERTY(AutolockAppInterval autolockAppInterval READ autolockAppInterval WRITE setAutolockAppInterval NOTIFY
            autolockAppIntervalChanged)
    Q_PROPERTY(bool autofillAddress READ autofillAddress WRITE setAutofillAddress NOTIFY autofillAddressChanged)
    Q_PROPERTY(bool loadWebsiteIcon READ loadWebsiteIcon WRITE setLoadWebsiteIcon NOTIFY loadWebsiteIconChanged)
    Q_PROPERTY(bool deviceUnlock READ deviceUnlock WRITE setDeviceUnlock NOTIFY deviceUnlockChanged)
    Q_PROPERTY(bool mfaEnabled READ mfaEnabled WRITE setMfaEnabled NOTIFY mfaEnabledChanged)
    Q_PROPERTY(bool lockOnWalkAway READ lockOnWalkAway WRITE setLockOnWalkAway NOTIFY lockOnWalkAwayChanged)
    Q_PROPERTY(LockOnWalkAwayTimeout lockOnWalkAwayInterval READ lockOnWalkAwayInterval WRITE setLockOnWalkAwayInterval
            NOTIFY lockOnWalkAwayIntervalChanged)
    Q_PROPERTY(DeviceUnlockUserIntent deviceUnlockUserIntent READ deviceUnlockUserIntent WRITE setDeviceUnlockUserIntent
            NOTIFY deviceUnlockUserIntentChanged)
    Q_PROPERTY(KeyRange keyRange READ keyRange WRITE setKeyRange NOTIFY keyRangeChanged)
    Q_PROPERTY(double RSSIThreshold READ RSSIThreshold NOTIFY keyRangeChanged)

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

    // The one instance every user of the settings shares, from the service container (built at the
    // first call, on the suites registered as `userDefaults` and `standardDefaults`). First call it
    // on the main thread, where the instance then lives.
    static std::shared_ptr<AppSettings> shared();

    bool useBiometric() const;
    void setUseBiometric(bool value);
    RequirePasswordInterval requirePasswordInterval() const;
    void setRequirePasswordInterval(RequirePasswordInterval value);
    AutolockOnExitInterval autolockOnExitInterval() const;
    void setAutolockOnExitInterval(AutolockOnExitInterval value);
    AutolockAppInterval autolockAppInterval() const;
    void setAutolockAppInterval(AutolockAppInterval value);
    bool autofillAddress() const;
    void setAutofillAddress(bool value);
    bool loadWebsiteIcon() const;
    void setLoadWebsiteIcon(bool value);
    bool deviceUnlock() const;
    void setDeviceUnlock(bool value);
    bool mfaEnabled() const;
    void setMfaEnabled(bool value);
    bool lockOnWalkAway() const;
    void setLockOnWalkAway(bool value);
    LockOnWalkAwayTimeout lockOnWalkAwayInterval() const;
    void setLockOnWalkAwayInterval(LockOnWalkAwayTimeout value);
    DeviceUnlockUserIntent deviceUnlockUserIntent() const;
    void setDeviceUnlockUserIntent(DeviceUnlockUserIntent value);
    KeyRange keyRange() const;
    void setKeyRange(KeyRange value);

    // Two-way bindings for views: they read and write the stored value, and their writes are never
    // announced on `preferencesChangedSubject`.
    platform::StoredSetting<bool> useBiometricBinding() const { return m_useBiometric; }
    platform::StoredSetting<RequirePasswordInterval> requirePasswordIntervalBinding() const
    {
        return m_requirePasswordInterval;
    }
    platform::StoredSetting<AutolockOnExitInterval> autolockOnExitIntervalBinding() const
    {
        return m_autolockOnExitInterval;
    }
    platform::StoredSetting<AutolockAppInterval> autolockAppIntervalBinding() const { return m_autolockAppInterval; }
    platform::StoredSetting<bool> autofillAddressBinding() const { return m_autofillAddress; }
    platform::StoredSetting<bool> loadWebsiteIconBinding() const { return m_loadWebsiteIcon; }
    platform::StoredSetting<bool> deviceUnlockBinding() const { return m_deviceUnlock; }
    platform::StoredSetting<bool> mfaEnabledBinding() const { return m_mfaEnabled; }
    platform::StoredSetting<bool> lockOnWalkAwayBinding() const { return m_lockOnWalkAway; }
    platform::StoredSetting<LockOnWalkAwayTimeout> lockOnWalkAwayIntervalBinding() const
    {
        return m_lockOnWalkAwayInterval;
    }
    platform::StoredSetting<DeviceUnlockUserIntent> deviceUnlockUserIntentBinding() const
    {
        return m_deviceUnlockUserIntent;
    }
    platform::StoredSetting<KeyRange> keyRangeBinding() const { return m_keyRange; }

    // The signal-strength offset in dB of the current key range.
    double RSSIThreshold() const;

    // Whether the owner's biometrics can be checked on this machine now.
    bool isBiometricAuthAvailable() const;
    // The display name of the machine's kind of biometry, as the probe gives it; empty without one.
    QString biometryType() const;

    // Puts `useBiometric` and `requirePasswordInterval` back to their defaults; nothing else, and
    // nothing is announced.
    void resetAll();

    // Every case of an enumeration, in declaration order.
    template <typename E> static constexpr auto allCases() { return platform::EnumCases<E>::values; }
    template <typename E> static std::optional<E> fromRawValue(qint64 raw)
    {
        return platform::enumFromRawValue<E>(raw);
    }

    static QString description(RequirePasswordInterval value);
    static QString description(AutolockOnExitInterval value);
    static QString description(AutolockAppInterval value);
    static QString description(LockOnWalkAwayTimeout value);
    static QString description(DeviceUnlockUserIntent value);
    static QString description(KeyRange value);

    // Seconds; `never` is 2^63. Also the interval's identity in pickers.
    static double timeInterval(RequirePasswordInterval value);
    static double RSSIThreshold(KeyRange value);

    static QString rawValue(MonitoredPreference preference);
    static std::optional<MonitoredPreference> monitoredPreference(QStringView raw);

Q_SIGNALS:
    void preferencesChangedSubject(quillmar::AppSettings::MonitoredPreference preference);

    void useBiometricChanged();
    void requirePasswordIntervalChanged();
    void autolockOnExitIntervalChanged();
    void autolockAppIntervalChanged();
    void autofillAddressChanged();
    void loadWebsiteIconChanged();
    void deviceUnlockChanged();
    void mfaEnabledChanged();
    void lockOnWalkAwayChanged();
    void lockOnWalkAwayIntervalChanged();
    void deviceUnlockUserIntentChanged();
    void keyRangeChanged();

private:
    void announceStoredChange(const platform::SettingsStore* store, const QString& key);

    std::shared_ptr<platform::SettingsStore> m_groupStore;
    std::shared_ptr<platform::SettingsStore> m_standardStore;
    BiometricProbe m_biometricProbe;
    platform::StoredSetting<bool> m_useBiometric;
    platform::StoredSetting<RequirePasswordInterval> m_requirePasswordInterval;
    platform::StoredSetting<AutolockOnExitInterval> m_autolockOnExitInterval;
    platform::StoredSetting<AutolockAppInterval> m_autolockAppInterval;
    platform::StoredSetting<bool> m_autofillAddress;
    platform::StoredSetting<bool> m_loadWebsiteIcon;
    platform::StoredSetting<bool> m_deviceUnlock;
    platform::StoredSetting<bool> m_mfaEnabled;
    platform::StoredSetting<bool> m_lockOnWalkAway;
    platform::StoredSetting<LockOnWalkAwayTimeout> m_lockOnWalkAwayInterval;
    platform::StoredSetting<DeviceUnlockUserIntent> m_deviceUnlockUserIntent;
    platform::StoredSetting<KeyRange> m_keyRange;
};

} // namespace quillmar

template <> struct quillmar::platform::EnumCases<quillmar::AppSettings::RequirePasswordInterval> {
    using E = quillmar::AppSettings::RequirePasswordInterval;
    static constexpr std::array values { E::oneDay, E::oneWeek, E::twoWeeks, E::oneMonth, E::never };
};

template <> struct quillmar::platform::EnumCases<quillmar::AppSettings::AutolockOnExitInterval> {
    using E = quillmar::AppSettings::AutolockOnExitInterval;
    static constexpr std::array values { E::immediately, E::fifteenSeconds, E::thirtySeconds, E::oneMinute,
        E::twoMinutes, E::fiveMinutes };
};

template <> struct quillmar::platform::EnumCases<quillmar::AppSettings::AutolockAppInterval> {
    using E = quillmar::AppSettings::AutolockAppInterval;
    static constexpr std::array values { E::fifteenSeconds, E::thirtySeconds, E::oneMinute, E::twoMinutes,
        E::fiveMinutes, E::never };
};

template <> struct quillmar::platform::EnumCases<quillmar::AppSettings::LockOnWalkAwayTimeout> {
    using E = quillmar::AppSettings::LockOnWalkAwayTimeout;
    static constexpr std::array values { E::fifteenSeconds, E::thirtySeconds, E::oneMinute, E::twoMinutes,
        E::fiveMinutes };
};

template <> struct quillmar::platform::EnumCases<quillmar::AppSettings::DeviceUnlockUserIntent> {
    using E = quillmar::AppSettings::DeviceUnlockUserIntent;
    static constexpr std::array values { E::none, E::shift, E::command, E::control, E::option };
};

template <> struct quillmar::platform::EnumCases<quillmar::AppSettings::KeyRange> {
    using E = quillmar::AppSettings::KeyRange;
    static constexpr std::array values { E::close, E::near, E::far };
};

template <> struct quillmar::platform::EnumCases<quillmar::AppSettings::MonitoredPreference> {
    using E = quillmar::AppSettings::MonitoredPreference;
    static constexpr std::array values { E::autolockAppInterval, E::deviceUnlock, E::lockOnWalkAway };
};

// A key range travels as its bare raw integer.
template <> struct quillmar::json::Coder<quillmar::AppSettings::KeyRange> {
    static QJsonValue encode(quillmar::AppSettings::KeyRange value);
    static quillmar::AppSettings::KeyRange decode(const QJsonValue& value);
};
