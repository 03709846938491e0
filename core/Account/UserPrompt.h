#pragma once

#include <functional>
#include <memory>

#include "platform/Settings/SettingKey.h"

namespace quillmar {

class BiometricAuth;

namespace platform {
class SettingsStore;
}

// The one-time offers still to be made, in the standard suite; each starts true (still to offer).
namespace UserPromptKeys {
inline constexpr platform::SettingKey<bool> promptToUseBiometrics { u"promptToUseBiometrics", true };
inline constexpr platform::SettingKey<bool> promptToSetupAutofill { u"promptToSetupAutofill", true };
inline constexpr platform::SettingKey<bool> promptToUninstallOldApp { u"promptToUninstallOldApp", true };
} // namespace UserPromptKeys

// Which one-time offers the user still has to be shown (biometric unlock, autofill set-up, removing
// the previous version), read and written straight through the standard suite; it makes the biometric
// offer itself and re-arms all three. Used on the main thread.
class UserPrompt {
public:
    using BiometricAuthFactory = std::function<std::shared_ptr<BiometricAuth>()>;

    // `makeBiometricAuth` gives a new check for each offer; without it no biometric offer is made.
    explicit UserPrompt(
        std::shared_ptr<platform::SettingsStore> standardDefaults, BiometricAuthFactory makeBiometricAuth = {});

    bool promptToUninstallOldApp() const;
    void setPromptToUninstallOldApp(bool value);

    // Offers biometric unlock once: only where it can be used, and the flag is cleared before the
    // owner answers, so a cancelled offer is not made again. Returns at once; the check runs on.
    void promptToSetupBiometrics();
    // There is no autofill extension to set up here: answers false at once.
    void promptToSetupAutofillExtension(const std::function<void(bool)>& callback) const;
    // Every offer is to be made again.
    void resetAllPrompts();

private:
    std::shared_ptr<platform::SettingsStore> m_standardDefaults;
    BiometricAuthFactory m_makeBiometricAuth;
};

} // namespace quillmar
