#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace quillmar {

class AppSettings;
class AuthRequestServiceProtocol;
class BiometricAuthProtocol;
class Clock;
class NotificationCenter;
class PinAttemptLimiter;
class User;
class UserStore;
class VaultObject;

// Whether one credential-giving request of a browser extension may go on, asking for what it needs
// in a fixed order: approval on a phone key (only when the caller allows it), the vault password
// (a fingerprint first when it is set up), then the item's two-factor PIN (a fingerprint first). The
// steps ask through notifications and wait for their own answer only: an answer naming another
// request or another account is ignored, and every wait ends after `waitLimit` with `unauthorized`.
// Throws `WebSocketError`. Lives for one request, on the main thread.
class AuthenticateForBrowserExtension {
public:
    // The services of the composition root. A new biometric check for each prompt.
    struct Services {
        std::shared_ptr<AppSettings> settings;
        std::function<std::shared_ptr<BiometricAuthProtocol>()> biometricFactory;
        std::shared_ptr<const AuthRequestServiceProtocol> authRequests;
        std::shared_ptr<UserStore> userStore;
        NotificationCenter* notifications = nullptr;
        Clock* clock = nullptr;
        std::chrono::milliseconds waitLimit { std::chrono::seconds(120) };
        // While extensions' wrong PINs have paused an account's PIN checks, the PIN step fails at once.
        std::shared_ptr<PinAttemptLimiter> pinAttempts;
        // The asking connection's presence, deleted when it closes: the PIN step is given up then, so
        // that the PIN window goes once no open connection waits on it. None for a request that is tied
        // to no connection.
        std::optional<QPointer<QObject>> connection;
    };

    AuthenticateForBrowserExtension(
        Services services, std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject = nullptr);

    QCoro::Task<> authenticate(bool requireMFA);

private:
    QCoro::Task<> authenticateWithMFA();
    QCoro::Task<> authenticateWithVaultPassword();
    QCoro::Task<> authenticateWithPIN();
    bool biometricOffered() const;

    Services m_services;
    std::shared_ptr<User> m_user;
    std::shared_ptr<VaultObject> m_vaultObject;
};

} // namespace quillmar
