#pragma once

#include <memory>

#include "app/BridgeProtocol/AuthenticateForBrowserExtension.h"
#include "app/BridgeProtocol/WebSocketRequestHandler.h"
#include "core/Passkeys/PasskeyCredentialKeyPair.h"

namespace quillmar {

class NetworkingClient;
class UserStore;
struct PublicKeyCredentialCreationOptions;

// "create-passkey": a new key pair for the first usable algorithm the page offers, kept on a new item
// of the named (or active) account without asking anybody, or on the item the extension names after
// the usual authorisation, in place of the passkey it held. The reply is built before the save, so a
// request that cannot be answered changes nothing; the item shown changes only once the vault took
// the change. "passkey_created" is reported without waiting for it. A request whose relying party,
// user handle or names fall outside `PasskeyRegistrationLimits` is refused (`invalidRequest`) first.
class CreatePasskeyHandler final : public WebSocketRequestHandler {
public:
    CreatePasskeyHandler(std::shared_ptr<UserStore> userStore, AuthenticateForBrowserExtension::Services authorisation,
        std::shared_ptr<NetworkingClient> eventClient);

    // PublicKeyCredentialCreationOptions -> AuthenticatorAttestationResponse
    QCoro::Task<std::optional<QByteArray>> handle(QByteArray data) override;

    // The first algorithm of the list that gives a key pair: unknown numbers are skipped, and so is
    // Ed25519 for a "direct" attestation (its certificate cannot be made); a failed generation is
    // logged and the next entry tried. RSA keys are made on the thread pool, as are the
    // signatures of an RS256 reply. Throws
    // `failedToCreatePasskey` when nothing is left.
    static QCoro::Task<PasskeyCredentialKeyPair> makeKeyPair(PublicKeyCredentialCreationOptions options);

private:
    std::shared_ptr<UserStore> m_userStore;
    AuthenticateForBrowserExtension::Services m_authorisation;
    std::shared_ptr<NetworkingClient> m_eventClient;
};

} // namespace quillmar
