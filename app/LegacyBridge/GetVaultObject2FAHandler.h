#pragma once

#include <functional>
#include <memory>

#include "app/LegacyBridge/LegacyWebSocketRequestHandler.h"

namespace quillmar {

class AppSettings;
class BiometricAuthProtocol;
class UserStore;

// "get-vault-object-2fa": one credential of an account's loaded vault, with its password, after a
// second factor checked here: the account's two-factor PIN (checked by the web service) or the
// owner's fingerprint.
class GetVaultObject2FAHandler final : public LegacyWebSocketRequestHandler {
public:
    GetVaultObject2FAHandler(std::shared_ptr<UserStore> userStore, std::shared_ptr<AppSettings> settings,
        std::function<std::shared_ptr<BiometricAuthProtocol>()> biometricFactory);

    QCoro::Task<LegacyMessages> handle(QByteArray data) override;

private:
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<AppSettings> m_settings;
    std::function<std::shared_ptr<BiometricAuthProtocol>()> m_biometricFactory;
};

} // namespace quillmar
