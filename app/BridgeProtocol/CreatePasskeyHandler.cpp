#include "app/BridgeProtocol/CreatePasskeyHandler.h"

#include "app/BridgeProtocol/AuthenticatorAttestationResponse.h"
#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "app/BridgeProtocol/PublicKeyCredentialCreationOptions.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Analytics/QMEventLogger.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Passkeys/PasskeyRegistrationLimits.h"
#include "core/Passkeys/PasskeyWork.h"
#include "core/Vault/VaultItemEventLogger.h"
#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultPasskeys.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

namespace {

// A passkey item has no one-time password to report.
class NoItemEvents final : public VaultItemEventLogger {
public:
    void otpAuthCreated(const UserId&, const QString&) override { }
};

// The attestation reply for a passkey just made: RS256 signs twice (the statement and its
// certificate) when the page asks for a direct attestation, and reads its key back either way.
QCoro::Task<QJsonObject> attestationReply(CredPasskey passkey, PublicKeyCredentialCreationOptions options)
{
    const COSEAlgorithmIdentifier algorithm = passkey.algorithm();
    auto replying = passkeyWork(algorithm, [passkey = std::move(passkey), options = std::move(options)] {
        return AuthenticatorAttestationResponse::make(passkey, options).toJson();
    });
    QJsonObject reply = co_await replying;
    co_return reply;
}

// The item with `credId` in the first signed-in account's loaded vault that holds it.
std::optional<std::pair<std::shared_ptr<User>, std::shared_ptr<VaultObject>>> findItem(
    const UserStore& userStore, const VaultObjectId& credId)
{
    for (const std::shared_ptr<User>& user : userStore.users()) {
        const std::shared_ptr<VaultSessionManager> manager = BridgeCredentialRecords::sessionManager(*user);
        const std::shared_ptr<VaultObjectStore> store = manager ? manager->vaultObjectStore() : nullptr;
        if (const std::shared_ptr<VaultObject> item = store ? store->vaultObject(credId) : nullptr) {
            return std::pair { user, item };
        }
    }
    return std::nullopt;
}

void reportCreated(const std::shared_ptr<User>& user, const std::shared_ptr<VaultSessionManager>& manager,
    const std::shared_ptr<NetworkingClient>& eventClient, const QString& origin)
{
    runDetached(
        QMEventLogger::logEvent(QMEventLogger::Event::passkey_created, user->id(), manager, eventClient, origin),
        QMLogger::generic(), QStringLiteral("Reporting a new passkey"));
}

} // namespace

CreatePasskeyHandler::CreatePasskeyHandler(std::shared_ptr<UserStore> userStore,
    AuthenticateForBrowserExtension::Services authorisation, std::shared_ptr<NetworkingClient> eventClient)
    : m_userStore(std::move(userStore))
    , m_authorisation(std::move(authorisation))
    , m_eventClient(std::move(eventClient))
{
}

QCoro::Task<PasskeyCredentialKeyPair> CreatePasskeyHandler::makeKeyPair(PublicKeyCredentialCreationOptions options)
{
    const QList<COSEAlgorithmIdentifier> algorithms = options.supportedAlgorithms;
    const bool direct = options.attestation == AttestationType::direct;
    for (const COSEAlgorithmIdentifier algorithm : algorithms) {
        if (algorithm == COSEAlgorithmIdentifier::unsupported
            || (algorithm == COSEAlgorithmIdentifier::ed25519 && direct)) {
            continue;
        }
        std::optional<PasskeyCredentialKeyPair> keyPair;
        try {
            auto generating = passkeyWork(algorithm, [algorithm] { return PasskeyCredentialKeyPair(algorithm); });
            keyPair = co_await generating;
        } catch (const std::exception& error) {
            QMLogger::generic().error(u"Failed to create Passkey key pair. continue... %{public}@", { error });
        }
        if (keyPair) {
            PasskeyCredentialKeyPair made = std::move(*keyPair);
            co_return made;
        }
    }
    throw WebSocketError(WebSocketErrorCode::failedToCreatePasskey);
}

QCoro::Task<std::optional<QByteArray>> CreatePasskeyHandler::handle(QByteArray data)
{
    auto options = json::decodeFromBytes<PublicKeyCredentialCreationOptions>(data);
    // A page's fields are bounded before anything is made, saved or asked, whichever flow follows.
    // The relying party is kept, compared and hashed as the browser reads it.
    const std::optional<QString> rpId = PasskeyRegistrationLimits::acceptableRpId(options.rpId);
    if (!rpId || !PasskeyRegistrationLimits::isAcceptableUserHandle(options.userHandle)
        || !PasskeyRegistrationLimits::isAcceptableName(options.username)
        || !PasskeyRegistrationLimits::isAcceptableName(options.rpName)) {
        throw WebSocketError(WebSocketErrorCode::invalidRequest);
    }
    options.rpId = *rpId;
    const std::shared_ptr<NetworkingClient> eventClient = m_eventClient;

    if (!options.credId) {
        const std::shared_ptr<User> user
            = options.userId ? m_userStore->getUser(*options.userId) : m_userStore->activeUser();
        const std::shared_ptr<VaultSessionManager> manager
            = user ? BridgeCredentialRecords::sessionManager(*user) : nullptr;
        if (!manager) {
            throw WebSocketError(WebSocketErrorCode::invalidUserId);
        }
        auto making = makeKeyPair(options);
        const PasskeyCredentialKeyPair keyPair = co_await making;
        NoItemEvents noEvents;
        const std::shared_ptr<VaultObject> item = VaultPasskeys::createVaultObjectWithPasskey(
            options.rpId, *user, options.username, options.userHandle, keyPair, noEvents);
        auto replying = attestationReply(*item->passkey(), options);
        const QJsonObject reply = co_await replying;

        auto creating = BridgeCredentialRecords::createVaultObject(manager, item);
        co_await creating;
        reportCreated(user, manager, eventClient, options.origin);
        co_return BridgeCredentialRecords::encoded(reply);
    }

    const auto found = findItem(*m_userStore, *options.credId);
    if (!found) {
        throw WebSocketError(WebSocketErrorCode::passkeyNotFound);
    }
    const auto [user, item] = *found;
    const std::shared_ptr<VaultSessionManager> manager = BridgeCredentialRecords::sessionManager(*user);
    // A read-only item, or one whose passkey is another site's or another user's there, is not
    // replaced: that would destroy a passkey the item's owner still signs in with.
    const std::optional<CredPasskey> existing = item->passkey();
    if (!item->canEdit() || !manager
        || (existing && (!existing->hasSameHost(options.rpId) || existing->userHandle() != options.userHandle))) {
        throw WebSocketError(WebSocketErrorCode::invalidRequest);
    }

    AuthenticateForBrowserExtension authorisation(m_authorisation, user, item);
    auto authorising = authorisation.authenticate(false);
    co_await authorising;

    auto making = makeKeyPair(options);
    const PasskeyCredentialKeyPair keyPair = co_await making;
    // The shown item changes only once the vault accepted the change.
    const std::shared_ptr<VaultObject> copy = item->detachedCopy();
    const CredPasskey passkey = VaultPasskeys::updatePasskey(*copy, options.rpId, options.userHandle, keyPair);
    auto replying = attestationReply(passkey, options);
    const QJsonObject reply = co_await replying;
    auto saving = manager->updateVaultObjects({ copy });
    co_await saving;
    reportCreated(user, manager, eventClient, options.origin);
    co_return BridgeCredentialRecords::encoded(reply);
}

} // namespace quillmar
