#pragma once

#include <functional>
#include <memory>

#include "app/LegacyBridge/LegacyWebSocketRequestHandler.h"

namespace quillmar {

class AppSettings;
class BiometricAuthProtocol;
class PinAttemptLimiter;
class UserStore;

// "get-vault-object-2fa": one credential of an account's loaded vault, with its password, after a
// second factor checked here: the account's two-factor PIN (checked by the web service) or the
// owner's fingerprint. PINs go to the service only while the shared limiter allows: a refused check
// is answered as a wrong PIN.
class GetVaultObject2FAHandler final : public LegacyWebSocketRequestHandler {
public:
    GetVaultObject2FAHandler(std::shared_ptr<UserStore> userStore, std::shared_ptr<AppSettings> settings,
        std::function<std::shared_ptr<BiometricAuthProtocol>()> biometricFactory,
        std::shared_ptr<PinAttemptLimiter> pinAttempts);

    QCoro::Task<LegacyMessages> handle(QByteArray data) override;

private:
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<AppSettings> m_settings;
    std::function<std::shared_ptr<BiometricAuthProtocol>()> m_biometricFactory;
    std::shared_ptr<PinAttemptLimiter> m_pinAttempts;
};

} // namespace quillmar
