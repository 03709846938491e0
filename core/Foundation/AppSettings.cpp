#include "core/Foundation/AppSettings.h"

#include <utility>

#include "core/Foundation/SettingsKeys.h"
#include "core/Foundation/TimeIntervals.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

AppSettings::AppSettings(std::shared_ptr<platform::SettingsStore> groupStore,
    std::shared_ptr<platform::SettingsStore> standardStore, BiometricProbe biometricProbe, QObject* parent)
    : QObject(parent)
    , m_groupStore(groupStore ? std::move(groupStore) : standardStore)
    , m_standardStore(std::move(standardStore))
    , m_biometricProbe(std::move(biometricProbe))
{
    Q_ASSERT(m_standardStore);
}

AppSettings::~AppSettings() = default;

// The monitored settings store first, then announce, so a subscriber re-reading sees the new value.
void AppSettings::setAutolockAppInterval(AutolockAppInterval value)
{
    m_groupStore->setValue(SettingsKeys::autolockAppInterval, value);
    Q_EMIT preferencesChangedSubject(MonitoredPreference::autolockAppInterval);
}

void AppSettings::setDeviceUnlock(bool value)
{
    m_groupStore->setValue(SettingsKeys::deviceUnlock, value);
    Q_EMIT preferencesChangedSubject(MonitoredPreference::deviceUnlock);
}

void AppSettings::setLockOnWalkAway(bool value)
{
    m_groupStore->setValue(SettingsKeys::lockOnWalkAway, value);
    Q_EMIT preferencesChangedSubject(MonitoredPreference::lockOnWalkAway);
}

double AppSettings::RSSIThreshold() const
{
    return RSSIThreshold(m_standardStore->value(SettingsKeys::keyRange));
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
    m_groupStore->setValue(SettingsKeys::useBiometric, SettingsKeys::useBiometric.defaultValue);
    m_groupStore->setValue(SettingsKeys::requirePasswordInterval, SettingsKeys::requirePasswordInterval.defaultValue);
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

} // namespace quillmar
