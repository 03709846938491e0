#pragma once

#include <functional>
#include <memory>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "core/Foundation/AppSettings.h"

namespace quillmar {

namespace platform {
class InputAccess;
class LoginItem;
} // namespace platform

// The general settings screen's state: the shared settings, the login item and the permissions device
// unlock needs. Writes that the shared settings do not publish themselves are followed by `changed`,
// so the screen reads every control again.
class SettingsViewModel : public QObject {
    Q_OBJECT

public:
    // Asks for the biometric check and answers whether the switch may flip to the value.
    using BiometricToggle = std::function<QCoro::Task<bool>(bool enable)>;

    SettingsViewModel(std::shared_ptr<AppSettings> settings, std::shared_ptr<platform::LoginItem> loginItem,
        std::shared_ptr<platform::InputAccess> inputAccess, BiometricToggle toggleBiometrics,
        QObject* parent = nullptr);

    AppSettings& settings() const { return *m_settings; }

    // The login item as the system reports it now: on only when it is enabled.
    bool startAtLogin() const;
    // Registers or removes the login item as its status allows; a pending approval opens the system's
    // list instead. A failure is shown as an error banner.
    void setStartAtLogin(bool enabled);

    // Announced through the shared settings, so the unlock monitor follows at once. Turning it on with
    // an unlock key chosen also asks for the right to listen to the keyboard.
    void setDeviceUnlock(bool enabled);
    void setDeviceUnlockUserIntent(AppSettings::DeviceUnlockUserIntent intent);
    void setMfaEnabled(bool enabled);
    void setLockOnWalkAway(bool enabled);
    void setAutolockAppInterval(AppSettings::AutolockAppInterval interval);

    // The guard of the biometrics switch: true only when the check allows the change.
    QCoro::Task<bool> toggleBiometrics(bool enable);

Q_SIGNALS:
    void changed();

private:
    void requestListenAccessIfNeeded();

    std::shared_ptr<AppSettings> m_settings;
    std::shared_ptr<platform::LoginItem> m_loginItem;
    std::shared_ptr<platform::InputAccess> m_inputAccess;
    BiometricToggle m_toggleBiometrics;
};

} // namespace quillmar
