#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>

#include "app/BridgeProtocol/AuthenticateForBrowserExtension.h"
#include "app/LegacyBridge/LegacyBrowserCommand.h"
#include "app/LegacyBridge/LegacyWebSocketRequestHandler.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "platform/PeerProcess/ExecutableIdentity.h"

namespace quillmar {

class AppSettings;
class BiometricAuthProtocol;
class Clock;
class LocalLockId;
class AuthenticationWebProtocol;
class LegacyPairedKeysAndOptions;
class NetworkingClient;
class NonceSender;
class NotificationCenter;
class Pasteboard;
class PinAttemptLimiter;
class UserStore;
class VaultObjectCache;

namespace platform {
class Contacts;
} // namespace platform

// The command table of the plain protocol: one handler per frame, built with the services the
// composition root gave and what the connection knows at that moment. A command without a handler
// (typing where no desktop was given) is answered with the generic error.
class LegacyCommandRouter {
public:
    // What a handler may know of the connection its frame came on.
    struct Connection {
        QString browser;
        // The peer's program as the peer check found it.
        platform::ExecutableIdentity program;
        // Web credentials are withheld (worked out for "get-vault-object" only).
        bool keyOutOfRange = false;
        // The account whose vault password was confirmed on this connection, handed to the one
        // "get-vault-object" that consumed the confirmation.
        std::optional<UserId> confirmedUser;
        // Lets this connection's next "get-vault-object" have that account's credentials once.
        std::function<void(const UserId&)> passwordConfirmed;
        // The connection's presence, deleted when it closes: a wait for the user's answer is given up
        // then. None for a frame that is tied to no connection.
        std::optional<QPointer<QObject>> presence;
    };

    using HandlerFactory = std::function<std::unique_ptr<LegacyWebSocketRequestHandler>(const Connection&)>;

    struct Services {
        std::shared_ptr<UserStore> userStore;
        std::shared_ptr<AppSettings> settings;
        std::shared_ptr<VaultObjectCache> vaultObjectCache;
        std::shared_ptr<AuthenticationWebProtocol> authentication;
        std::shared_ptr<NonceSender> nonceSender;
        std::shared_ptr<NetworkingClient> networkClient;
        std::shared_ptr<const LocalLockId> localLockId;
        std::function<std::shared_ptr<BiometricAuthProtocol>()> biometricFactory;
        std::shared_ptr<platform::Contacts> contacts;
        NotificationCenter* notifications = nullptr;
        // The clock of the waits for the user's answer; the system's when none.
        Clock* clock = nullptr;
        // Wrong two-factor PINs of both bridges' extensions; one of this router's own when none.
        std::shared_ptr<PinAttemptLimiter> pinAttempts;
        // Where "vault-object-used" leaves an item's one-time code; none copies nothing.
        std::shared_ptr<Pasteboard> pasteboard;
        // Brings the application in front of the others ("open-app").
        std::function<void()> activateApplication;
        // "type-in-window", which types through the desktop and so is made where that lives.
        HandlerFactory typeInWindow;
    };

    explicit LegacyCommandRouter(Services services);
    virtual ~LegacyCommandRouter() = default;

    virtual std::unique_ptr<LegacyWebSocketRequestHandler> makeHandler(
        LegacyBrowserCommand command, const Connection& connection);

    const Services& services() const { return m_services; }
    // What the encrypted bridge's authorisation needs, from these services, for a frame of `connection`.
    AuthenticateForBrowserExtension::Services authorisation(const Connection& connection) const;

private:
    Services m_services;
    // Shared by the frames of every connection: all ask for the same accounts' messages.
    std::shared_ptr<LegacyPairedKeysAndOptions> m_pairedData;
};

} // namespace quillmar
