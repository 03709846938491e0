#include "app/Sharing/GroupShareService.h"

#include "core/VaultWeb/GroupRequests.h"
#include "app/Sharing/SharingSupport.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Networking/NetworkRequest.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/SignedKeyCheck.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultWeb/ShareVaultObjectRequest.h"
#include "core/VaultWeb/VaultRequests.h"

namespace quillmar {

GroupShareService::GroupShareService(
    std::shared_ptr<SignedKeyCheck> signedKeys, std::shared_ptr<NetworkingClient> client)
    : m_signedKeys(std::move(signedKeys))
    , m_client(std::move(client))
{
}

bool GroupShareService::verifySignedKey(
    const UserId& userId, const QString& email, const PEM::PublicKey& publicKey, const QByteArray& signedKey)
{
    if (!m_signedKeys) {
        throw Error(SignedKeyErrorCode::failedToVerifyKey);
    }
    return m_signedKeys->verifySignedKey(userId, email, publicKey, signedKey);
}

QCoro::Task<PEM::PublicKey> GroupShareService::verifiedPublicKey(GroupShareRequest request)
{
    const std::shared_ptr<NetworkingClient> client = m_client;
    const std::shared_ptr<SignedKeyCheck> signedKeys = m_signedKeys;
    auto asking = sendRecord(GetVaultPublicKeyRequest { request.userId }, *client);
    const GetVaultPublicKeyResponse answer = co_await asking;
    if (!signedKeys) {
        throw Error(SignedKeyErrorCode::failedToVerifyKey);
    }
    co_return signedKeys->checkedKey(request.userId, request.email, answer);
}

QCoro::Task<int> GroupShareService::share(
    VaultSessionId sessionId, GroupShareRequest request, std::shared_ptr<User> admin, bool willShare)
{
    const std::shared_ptr<NetworkingClient> client = m_client;
    // Declining gives nothing away, so it needs no key.
    std::optional<PEM::PublicKey> publicKey;
    if (willShare) {
        auto checking = verifiedPublicKey(request);
        publicKey = co_await checking;
    }
    auto initiating = send(
        InitiateVaultShareToNewGroupUserRequest { sessionId, admin->id(), request.groupId, request.userId, willShare },
        *client);
    const InitiateVaultShareToNewGroupUserResponse answer = co_await initiating;
    if (!willShare) {
        co_return 0;
    }
    const std::shared_ptr<VaultSessionManager> manager = SharingSupport::sessionManagerOf(*admin);
    auto decoding = manager->decodeVaultRawObjects(answer.vaultObjects, sessionId);
    const VaultSessionManager::Objects objects = co_await decoding;
    QMLogger::vault().info(u"Sharing %ld passwords...", { objects.size() });
    int notShared = int(answer.vaultObjects.size() - objects.size());
    for (const std::shared_ptr<VaultObject>& object : objects) {
        try {
            const SharePackage package(PEM::encrypt(*publicKey, object->aesKey()));
            auto sharing = sendRecord(ShareVaultObjectRequest { sessionId, admin->id(), request.userId,
                                          object->credId(), package, VaultUser::PermissionOptions::use },
                *client);
            co_await sharing;
        } catch (const std::exception&) {
            ++notShared;
        }
    }
    co_return notShared;
}

} // namespace quillmar
