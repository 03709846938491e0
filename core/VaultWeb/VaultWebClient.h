#pragma once

#include <memory>

#include "core/VaultWeb/VaultWebProtocol.h"

namespace quillmar {

class NetworkingClient;

// The vault's operations, each one record posted through the shared networking client. The service
// container holds it under "vaultWebClient".
class VaultWebClient : public VaultWebProtocol {
public:
    explicit VaultWebClient(std::shared_ptr<NetworkingClient> client);
    ~VaultWebClient() override;

    // The vault's keys, opened by this computer as a lock or by a login.
    QCoro::Task<GetVaultKeyResponse> getVaultKey(UserId userId, LockId lockId, SerialNumber serialNumber) override;
    QCoro::Task<GetVaultKeyResponse> getVaultKey(UserId userId, LoginId loginId, SerialNumber serialNumber) override;
    QCoro::Task<GetVaultPublicKeyResponse> getVaultPublicKey(UserId userId) override;
    QCoro::Task<RegisterVaultSessionResponse> registerVaultSession(UserId userId, LockId lockId) override;
    QCoro::Task<OpenVaultSessionResponse> openVaultSession(
        UserId userId, LockId lockId, QByteArray signedChallenge) override;
    QCoro::Task<GetVaultResponse> getAllVaultObjects(UserId userId, VaultSessionId sessionId) override;
    QCoro::Task<GetVaultResponse> getVaultObject(
        UserId userId, VaultSessionId sessionId, QList<VaultObjectId> objectIds) override;
    QCoro::Task<GetVaultObjectUsersResponse> getVaultObjectUsers(
        UserId userId, VaultSessionId sessionId, VaultObjectId objectId) override;
    QCoro::Task<CreateVaultObjectsResponse> createVaultObjects(
        UserId userId, VaultSessionId sessionId, QList<RawVaultObject> objects) override;
    QCoro::Task<UpdateVaultsObjectResponse> updateVaultObjects(
        UserId userId, VaultSessionId sessionId, QList<RawVaultObject> objects) override;
    QCoro::Task<DeleteVaultObjectsResponse> deleteVaultObjects(
        UserId userId, VaultSessionId sessionId, QList<VaultObjectId> objectIds) override;
    QCoro::Task<> dropVaultObject(UserId userId, VaultSessionId sessionId, VaultObjectId objectId) override;
    QCoro::Task<VaultStatusResponse> getVaultStatus(QList<VaultSessionId> sessions) override;
    QCoro::Task<> acceptShare(
        UserId userId, VaultSessionId sessionId, VaultObjectId credId, SharePackage sharePackage) override;

private:
    std::shared_ptr<NetworkingClient> m_client;
};

} // namespace quillmar
