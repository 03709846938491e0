#include "app/Settings/SettingsViewModel.h"

#include "base/QMLogger.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/SettingsKeys.h"
#include "platform/Keyboard/InputAccess.h"
#include "platform/LoginItem/LoginItem.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

using platform::LoginItemStatus;

SettingsViewModel::SettingsViewModel(std::shared_ptr<AppSettings> settings,
    std::shared_ptr<platform::LoginItem> loginItem, std::shared_ptr<platform::InputAccess> inputAccess,
    BiometricToggle toggleBiometrics, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_loginItem(std::move(loginItem))
    , m_inputAccess(std::move(inputAccess))
    , m_toggleBiometrics(std::move(toggleBiometrics))
{
}

bool SettingsViewModel::startAtLogin() const
{
    return m_loginItem->status() == LoginItemStatus::enabled;
}

void SettingsViewModel::setStartAtLogin(bool enabled)
{
    try {
        switch (m_loginItem->status()) {
        case LoginItemStatus::notRegistered:
        case LoginItemStatus::notFound:
            if (enabled) {
                m_loginItem->registerItem();
            }
            break;
        case LoginItemStatus::enabled:
            if (!enabled) {
                m_loginItem->unregisterItem();
            }
            break;
        case LoginItemStatus::requiresApproval:
            // Only the user can approve it, in the system's own list.
            m_loginItem->openSystemSettings();
            break;
        }
    } catch (const std::exception& error) {
        BannerView::showError(error);
    }
    // The switch shows the status the system reports now, whatever happened.
    Q_EMIT changed();
}

void SettingsViewModel::setDeviceUnlock(bool enabled)
{
    m_settings->setDeviceUnlock(enabled);
    if (enabled) {
        requestListenAccessIfNeeded();
    }
    Q_EMIT changed();
}

void SettingsViewModel::setDeviceUnlockUserIntent(AppSettings::DeviceUnlockUserIntent intent)
{
    m_settings->standardStore()->setValue(SettingsKeys::deviceUnlockUserIntent, intent);
    requestListenAccessIfNeeded();
    Q_EMIT changed();
}

void SettingsViewModel::setMfaEnabled(bool enabled)
{
    m_settings->groupStore()->setValue(SettingsKeys::mfaEnabled, enabled);
    Q_EMIT changed();
}

void SettingsViewModel::setLockOnWalkAway(bool enabled)
{
    m_settings->setLockOnWalkAway(enabled);
    Q_EMIT changed();
}

void SettingsViewModel::setAutolockAppInterval(AppSettings::AutolockAppInterval interval)
{
    m_settings->setAutolockAppInterval(interval);
    Q_EMIT changed();
}

QCoro::Task<bool> SettingsViewModel::toggleBiometrics(bool enable)
{
    if (!m_toggleBiometrics) {
        co_return false;
    }
    bool allowed = false;
    try {
        auto check = m_toggleBiometrics(enable);
        allowed = co_await check;
    } catch (const std::exception& error) {
        QMLogger::generic().error(u"Biometric check failed: %@", { error });
        allowed = false;
    }
    co_return allowed;
}

// Only an unlock key needs the keyboard watched; "Automatic" acts on the key's approach alone.
void SettingsViewModel::requestListenAccessIfNeeded()
{
    const auto intent = m_settings->standardStore()->value(SettingsKeys::deviceUnlockUserIntent);
    if (intent == AppSettings::DeviceUnlockUserIntent::none || m_inputAccess->listenGranted()) {
        return;
    }
    m_inputAccess->requestListenAccess();
}

} // namespace quillmar
