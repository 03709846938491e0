#include "core/Foundation/AppSettings.h"

#include <utility>

#include "core/Foundation/DecodingError.h"
#include "core/Foundation/ServiceContainer.h"
#include "core/Foundation/ServiceKeys.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/Foundation/TimeIntervals.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

namespace {

template <typename E> struct Described {
    E value;
    QStringView text;
};

template <typename E, std::size_t N> QString describe(const std::array<Described<E>, N>& table, E value)
{
    for (const auto& row : table) {
        if (row.value == value) {
            return row.text.toString();
        }
    }
    return {};
}

using RPI = AppSettings::RequirePasswordInterval;
constexpr std::array<Described<RPI>, 5> requirePasswordIntervalTexts { {
    { RPI::oneDay, u"Every day" },
    { RPI::oneWeek, u"Every week" },
    { RPI::twoWeeks, u"Every 2 weeks" },
    { RPI::oneMonth, u"Every 30 days" },
    { RPI::never, u"Never" },
} };

using AEI = AppSettings::AutolockOnExitInterval;
constexpr std::array<Described<AEI>, 6> autolockOnExitIntervalTexts { {
    { AEI::immediately, u"Immediately" },
    { AEI::fifteenSeconds, u"15 seconds" },
    { AEI::thirtySeconds, u"30 seconds" },
    { AEI::oneMinute, u"1 minute" },
    { AEI::twoMinutes, u"2 minutes" },
    { AEI::fiveMinutes, u"5 minutes" },
} };

using AAI = AppSettings::AutolockAppInterval;
constexpr std::array<Described<AAI>, 6> autolockAppIntervalTexts { {
    { AAI::fifteenSeconds, u"15 seconds" },
    { AAI::thirtySeconds, u"30 seconds" },
    { AAI::oneMinute, u"1 minute" },
    { AAI::twoMinutes, u"2 minutes" },
    { AAI::fiveMinutes, u"5 minutes" },
    { AAI::never, u"Never" },
} };

using LWT = AppSettings::LockOnWalkAwayTimeout;
constexpr std::array<Described<LWT>, 5> lockOnWalkAwayTimeoutTexts { {
    { LWT::fifteenSeconds, u"15 Seconds" },
    { LWT::thirtySeconds, u"30 Seconds" },
    { LWT::oneMinute, u"1 Minute" },
    { LWT::twoMinutes, u"2 Minutes" },
    { LWT::fiveMinutes, u"5 Minutes" },
} };

using DUI = AppSettings::DeviceUnlockUserIntent;
constexpr std::array<Described<DUI>, 5> deviceUnlockUserIntentTexts { {
    { DUI::none, u"Automatic" },
    { DUI::shift, u"Shift Key" },
    { DUI::command, u"Command Key" },
    { DUI::control, u"Control Key" },
    { DUI::option, u"Option Key" },
} };

using KR = AppSettings::KeyRange;
constexpr std::array<Described<KR>, 3> keyRangeTexts { {
    { KR::close, u"Close" },
    { KR::near, u"Near" },
    { KR::far, u"Far" },
} };

using MP = AppSettings::MonitoredPreference;
constexpr std::array<Described<MP>, 3> monitoredPreferenceRawValues { {
    { MP::autolockAppInterval, SettingsKeys::autolockAppInterval.name },
    { MP::deviceUnlock, SettingsKeys::deviceUnlock.name },
    { MP::lockOnWalkAway, SettingsKeys::lockOnWalkAway.name },
} };

} // namespace

AppSettings::AppSettings(std::shared_ptr<platform::SettingsStore> groupStore,
    std::shared_ptr<platform::SettingsStore> standardStore, BiometricProbe biometricProbe, QObject* parent)
    : QObject(parent)
    , m_groupStore(groupStore ? std::move(groupStore) : standardStore)
    , m_standardStore(std::move(standardStore))
    , m_biometricProbe(std::move(biometricProbe))
    , m_useBiometric(m_groupStore, SettingsKeys::useBiometric)
    , m_requirePasswordInterval(m_groupStore, SettingsKeys::requirePasswordInterval)
    , m_autolockOnExitInterval(m_groupStore, SettingsKeys::autolockOnExitInterval)
    , m_autolockAppInterval(m_groupStore, SettingsKeys::autolockAppInterval)
    , m_autofillAddress(m_groupStore, SettingsKeys::autofillAddress)
    , m_loadWebsiteIcon(m_groupStore, SettingsKeys::loadWebsiteIcon)
    , m_deviceUnlock(m_groupStore, SettingsKeys::deviceUnlock)
    , m_mfaEnabled(m_groupStore, SettingsKeys::mfaEnabled)
    , m_lockOnWalkAway(m_groupStore, SettingsKeys::lockOnWalkAway)
    , m_lockOnWalkAwayInterval(m_groupStore, SettingsKeys::lockOnWalkAwayInterval)
    , m_deviceUnlockUserIntent(m_standardStore, SettingsKeys::deviceUnlockUserIntent)
    , m_keyRange(m_standardStore, SettingsKeys::keyRange)
{
    Q_ASSERT(m_standardStore);
    const auto forward = [this](platform::SettingsStore* store) {
        connect(
            store, &platform::SettingsStore::valueChanged, this,
            [this, store](const QString& key) { announceStoredChange(store, key); }, Qt::DirectConnection);
    };
    forward(m_groupStore.get());
    if (m_standardStore != m_groupStore) {
        forward(m_standardStore.get());
    }
}

AppSettings::~AppSettings() = default;

std::shared_ptr<AppSettings> AppSettings::shared()
{
    return ServiceContainer::shared().resolve(ServiceKeys::appSettings);
}

bool AppSettings::useBiometric() const
{
    return m_useBiometric.value();
}
void AppSettings::setUseBiometric(bool value)
{
    m_useBiometric.setValue(value);
}
AppSettings::RequirePasswordInterval AppSettings::requirePasswordInterval() const
{
    return m_requirePasswordInterval.value();
}
void AppSettings::setRequirePasswordInterval(RequirePasswordInterval value)
{
    m_requirePasswordInterval.setValue(value);
}
AppSettings::AutolockOnExitInterval AppSettings::autolockOnExitInterval() const
{
    return m_autolockOnExitInterval.value();
}
void AppSettings::setAutolockOnExitInterval(AutolockOnExitInterval value)
{
    m_autolockOnExitInterval.setValue(value);
}
AppSettings::AutolockAppInterval AppSettings::autolockAppInterval() const
{
    return m_autolockAppInterval.value();
}
bool AppSettings::autofillAddress() const
{
    return m_autofillAddress.value();
}
void AppSettings::setAutofillAddress(bool value)
{
    m_autofillAddress.setValue(value);
}
bool AppSettings::loadWebsiteIcon() const
{
    return m_loadWebsiteIcon.value();
}
void AppSettings::setLoadWebsiteIcon(bool value)
{
    m_loadWebsiteIcon.setValue(value);
}
bool AppSettings::deviceUnlock() const
{
    return m_deviceUnlock.value();
}
bool AppSettings::mfaEnabled() const
{
    return m_mfaEnabled.value();
}
void AppSettings::setMfaEnabled(bool value)
{
    m_mfaEnabled.setValue(value);
}
bool AppSettings::lockOnWalkAway() const
{
    return m_lockOnWalkAway.value();
}
AppSettings::LockOnWalkAwayTimeout AppSettings::lockOnWalkAwayInterval() const
{
    return m_lockOnWalkAwayInterval.value();
}
void AppSettings::setLockOnWalkAwayInterval(LockOnWalkAwayTimeout value)
{
    m_lockOnWalkAwayInterval.setValue(value);
}
AppSettings::DeviceUnlockUserIntent AppSettings::deviceUnlockUserIntent() const
{
    return m_deviceUnlockUserIntent.value();
}
void AppSettings::setDeviceUnlockUserIntent(DeviceUnlockUserIntent value)
{
    m_deviceUnlockUserIntent.setValue(value);
}
AppSettings::KeyRange AppSettings::keyRange() const
{
    return m_keyRange.value();
}
void AppSettings::setKeyRange(KeyRange value)
{
    m_keyRange.setValue(value);
}

// The monitored settings store first, then announce, so a subscriber re-reading sees the new value.
void AppSettings::setAutolockAppInterval(AutolockAppInterval value)
{
    m_autolockAppInterval.setValue(value);
    Q_EMIT preferencesChangedSubject(MonitoredPreference::autolockAppInterval);
}

void AppSettings::setDeviceUnlock(bool value)
{
    m_deviceUnlock.setValue(value);
    Q_EMIT preferencesChangedSubject(MonitoredPreference::deviceUnlock);
}

void AppSettings::setLockOnWalkAway(bool value)
{
    m_lockOnWalkAway.setValue(value);
    Q_EMIT preferencesChangedSubject(MonitoredPreference::lockOnWalkAway);
}

double AppSettings::RSSIThreshold() const
{
    return RSSIThreshold(keyRange());
}

bool AppSettings::isBiometricAuthAvailable() const
{
    return m_biometricProbe.isAvailable && m_biometricProbe.isAvailable();
}

QString AppSettings::biometryType() const
{
    return m_biometricProbe.biometryType ? m_biometricProbe.biometryType() : QString();
}

void AppSettings::resetAll()
{
    m_useBiometric.setValue(false);
    m_requirePasswordInterval.setValue(RequirePasswordInterval::oneWeek);
}

QString AppSettings::description(RequirePasswordInterval value)
{
    return describe(requirePasswordIntervalTexts, value);
}

QString AppSettings::description(AutolockOnExitInterval value)
{
    return describe(autolockOnExitIntervalTexts, value);
}

QString AppSettings::description(AutolockAppInterval value)
{
    return describe(autolockAppIntervalTexts, value);
}

QString AppSettings::description(LockOnWalkAwayTimeout value)
{
    return describe(lockOnWalkAwayTimeoutTexts, value);
}

QString AppSettings::description(DeviceUnlockUserIntent value)
{
    return describe(deviceUnlockUserIntentTexts, value);
}

QString AppSettings::description(KeyRange value)
{
    return describe(keyRangeTexts, value);
}

double AppSettings::timeInterval(RequirePasswordInterval value)
{
    switch (value) {
    case RequirePasswordInterval::oneDay:
        return TimeInterval::oneDay;
    case RequirePasswordInterval::oneWeek:
        return TimeInterval::oneWeek;
    case RequirePasswordInterval::twoWeeks:
        return TimeInterval::twoWeeks;
    case RequirePasswordInterval::oneMonth:
        return TimeInterval::oneMonth;
    case RequirePasswordInterval::never:
        break;
    }
    // 2^63 seconds: the largest integer interval rounded to a double, far beyond any real date.
    return 9223372036854775808.0;
}

double AppSettings::RSSIThreshold(KeyRange value)
{
    switch (value) {
    case KeyRange::close:
        return -6.0;
    case KeyRange::near:
        return -12.0;
    case KeyRange::far:
        break;
    }
    return -18.0;
}

QString AppSettings::rawValue(MonitoredPreference preference)
{
    return describe(monitoredPreferenceRawValues, preference);
}

std::optional<AppSettings::MonitoredPreference> AppSettings::monitoredPreference(QStringView raw)
{
    for (const auto& row : monitoredPreferenceRawValues) {
        if (row.text == raw) {
            return row.value;
        }
    }
    return std::nullopt;
}

void AppSettings::announceStoredChange(const platform::SettingsStore* store, const QString& key)
{
    // Keys of one suite only mean these settings when they change in the suite that holds them.
    const bool inGroup = store == m_groupStore.get();
    const bool inStandard = store == m_standardStore.get();
    if (inGroup) {
        const std::pair<QStringView, void (AppSettings::*)()> groupSignals[] = {
            { SettingsKeys::useBiometric.name, &AppSettings::useBiometricChanged },
            { SettingsKeys::requirePasswordInterval.name, &AppSettings::requirePasswordIntervalChanged },
            { SettingsKeys::autolockOnExitInterval.name, &AppSettings::autolockOnExitIntervalChanged },
            { SettingsKeys::autolockAppInterval.name, &AppSettings::autolockAppIntervalChanged },
            { SettingsKeys::autofillAddress.name, &AppSettings::autofillAddressChanged },
            { SettingsKeys::loadWebsiteIcon.name, &AppSettings::loadWebsiteIconChanged },
            { SettingsKeys::deviceUnlock.name, &AppSettings::deviceUnlockChanged },
            { SettingsKeys::mfaEnabled.name, &AppSettings::mfaEnabledChanged },
            { SettingsKeys::lockOnWalkAway.name, &AppSettings::lockOnWalkAwayChanged },
            { SettingsKeys::lockOnWalkAwayInterval.name, &AppSettings::lockOnWalkAwayIntervalChanged },
        };
        for (const auto& [name, signal] : groupSignals) {
            if (name == key) {
                Q_EMIT(this->*signal)();
            }
        }
    }
    if (inStandard) {
        if (key == SettingsKeys::deviceUnlockUserIntent.name) {
            Q_EMIT deviceUnlockUserIntentChanged();
        } else if (key == SettingsKeys::keyRange.name) {
            Q_EMIT keyRangeChanged();
        }
    }
}

} // namespace quillmar

QJsonValue quillmar::json::Coder<quillmar::AppSettings::KeyRange>::encode(quillmar::AppSettings::KeyRange value)
{
    return static_cast<int>(value);
}

quillmar::AppSettings::KeyRange quillmar::json::Coder<quillmar::AppSettings::KeyRange>::decode(const QJsonValue& value)
{
    const int raw = Coder<int>::decode(value);
    const auto range = quillmar::AppSettings::fromRawValue<quillmar::AppSettings::KeyRange>(raw);
    if (!range) {
        throw quillmar::DecodingError::dataCorrupted(
            {}, QStringLiteral("Cannot initialize KeyRange from invalid Int value %1").arg(raw));
    }
    return *range;
}
