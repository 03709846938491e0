#include "core/Account/UserPrompt.h"

#include "base/QMLogger.h"
#include "core/Account/BiometricAuth.h"
#include "core/Foundation/DetachedTask.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

namespace userprompt_detail {

QCoro::Task<> offerBiometrics(std::shared_ptr<BiometricAuth> check)
{
    // The answer changes nothing here: the settings screen switches biometric unlock itself.
    auto asking = check->toggleBiometrics(true);
    co_await asking;
}

} // namespace userprompt_detail

UserPrompt::UserPrompt(
    std::shared_ptr<platform::SettingsStore> standardDefaults, BiometricAuthFactory makeBiometricAuth)
    : m_standardDefaults(std::move(standardDefaults))
    , m_makeBiometricAuth(std::move(makeBiometricAuth))
{
}

bool UserPrompt::promptToUninstallOldApp() const
{
    return m_standardDefaults->value(UserPromptKeys::promptToUninstallOldApp);
}

void UserPrompt::setPromptToUninstallOldApp(bool value)
{
    m_standardDefaults->setValue(UserPromptKeys::promptToUninstallOldApp, value);
}

void UserPrompt::promptToSetupBiometrics()
{
    std::shared_ptr<BiometricAuth> check = m_makeBiometricAuth ? m_makeBiometricAuth() : nullptr;
    if (!check || check->canEvaluateDeviceOwnerWithBiometrics()) {
        return;
    }
    if (!m_standardDefaults->value(UserPromptKeys::promptToUseBiometrics)) {
        return;
    }
    m_standardDefaults->setValue(UserPromptKeys::promptToUseBiometrics, false);
    runDetached(userprompt_detail::offerBiometrics(std::move(check)), QMLogger::generic(),
        QStringLiteral("The biometric unlock offer"));
}

void UserPrompt::promptToSetupAutofillExtension(const std::function<void(bool)>& callback) const
{
    callback(false);
}

void UserPrompt::resetAllPrompts()
{
    m_standardDefaults->setValue(UserPromptKeys::promptToSetupAutofill, true);
    m_standardDefaults->setValue(UserPromptKeys::promptToUseBiometrics, true);
    m_standardDefaults->setValue(UserPromptKeys::promptToUninstallOldApp, true);
}

} // namespace quillmar
