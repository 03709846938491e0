#include "app/BridgeProtocol/LoginWithPasskeyHandler.h"

#include "app/BridgeProtocol/AuthenticatorAssertionResponse.h"
#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "app/BridgeProtocol/PublicKeyCredentialRequestOptions.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Passkeys/PasskeyRegistrationLimits.h"
#include "core/Passkeys/PasskeyWork.h"
#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultPasskeyError.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

namespace {

// The item's passkey when it belongs to `rpId`'s host, as the page wrote it or as a passkey made for it
// is kept. Asking the user to allow a sign-in the item cannot give would only teach them to approve
// blindly.
std::optional<CredPasskey> passkeyFor(const VaultObject& item, const QString& rpId)
{
    std::optional<CredPasskey> passkey = item.passkey();
    if (!passkey
        || !(passkey->hasSameHost(rpId) || passkey->hasSameHost(PasskeyRegistrationLimits::storedRpId(rpId)))) {
        return std::nullopt;
    }
    return passkey;
}

} // namespace

LoginWithPasskeyHandler::LoginWithPasskeyHandler(
    std::shared_ptr<UserStore> userStore, AuthenticateForBrowserExtension::Services authorisation)
    : m_userStore(std::move(userStore))
    , m_authorisation(std::move(authorisation))
{
}

QCoro::Task<std::optional<QByteArray>> LoginWithPasskeyHandler::handle(QByteArray data)
{
    const auto options = json::decodeFromBytes<PublicKeyCredentialRequestOptions>(data);
    const std::shared_ptr<User> user = m_userStore->getUser(options.userId);
    if (!user) {
        throw WebSocketError(WebSocketErrorCode::invalidUserId);
    }
    const std::shared_ptr<VaultSessionManager> manager = BridgeCredentialRecords::sessionManager(*user);
    const std::shared_ptr<VaultObjectStore> store = manager ? manager->vaultObjectStore() : nullptr;
    const std::shared_ptr<VaultObject> item = store ? store->vaultObject(options.credId) : nullptr;
    if (!item || !passkeyFor(*item, options.rpId)) {
        throw WebSocketError(WebSocketErrorCode::passkeyNotFound);
    }

    AuthenticateForBrowserExtension authorisation(m_authorisation, user, item);
    auto authorising = authorisation.authenticate(true);
    co_await authorising;

    // Read again: the item may have changed while the user was asked.
    const std::optional<CredPasskey> passkey = passkeyFor(*item, options.rpId);
    if (!passkey) {
        throw WebSocketError(WebSocketErrorCode::passkeyNotFound);
    }
    // The relying party checks the hash of the id it registered, which the passkey keeps: a page's text
    // that differs from it in letter case only would otherwise give a hash it rejects.
    PublicKeyCredentialRequestOptions signing = options;
    signing.rpId = passkey->rpId();
    auto signingWork = passkeyWork(passkey->algorithm(), [passkey = *passkey, signing = std::move(signing)] {
        return AuthenticatorAssertionResponse::make(passkey, signing).toJson();
    });
    const QJsonObject reply = co_await signingWork;
    co_return BridgeCredentialRecords::encoded(reply);
}

} // namespace quillmar
