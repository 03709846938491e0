#pragma once

#include <QByteArray>
#include <QList>

#include <qcoro/qcorotask.h>

#include "core/Crypto/SharePackage.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/KeyDevices/SerialNumber.h"
#include "core/VaultWeb/RawVaultObject.h"
#include "core/VaultWeb/VaultRequests.h"
#include "core/VaultWeb/VaultWebMessages.h"

namespace quillmar {

// The vault's operations on the web service. Each posts one record to its endpoint in a single
// attempt and hands back the decoded answer; status codes arrive as `SetupError` where that type
// knows them (`userNotLoggedIn` tells the session to reopen), otherwise as the client's errors.
class VaultWebProtocol {
public:
    virtual ~VaultWebProtocol() = default;

    // The vault's keys, opened by this computer as a lock or by a login.
    virtual QCoro::Task<GetVaultKeyResponse> getVaultKey(UserId userId, LockId lockId, SerialNumber serialNumber) = 0;
    virtual QCoro::Task<GetVaultKeyResponse> getVaultKey(UserId userId, LoginId loginId, SerialNumber serialNumber) = 0;
    virtual QCoro::Task<GetVaultPublicKeyResponse> getVaultPublicKey(UserId userId) = 0;
    virtual QCoro::Task<RegisterVaultSessionResponse> registerVaultSession(UserId userId, LockId lockId) = 0;
    virtual QCoro::Task<OpenVaultSessionResponse> openVaultSession(
        UserId userId, LockId lockId, QByteArray signedChallenge)
        = 0;
    virtual QCoro::Task<GetVaultResponse> getAllVaultObjects(UserId userId, VaultSessionId sessionId) = 0;
    virtual QCoro::Task<GetVaultResponse> getVaultObject(
        UserId userId, VaultSessionId sessionId, QList<VaultObjectId> objectIds)
        = 0;
    virtual QCoro::Task<GetVaultObjectUsersResponse> getVaultObjectUsers(
        UserId userId, VaultSessionId sessionId, VaultObjectId objectId)
        = 0;
    virtual QCoro::Task<CreateVaultObjectsResponse> createVaultObjects(
        UserId userId, VaultSessionId sessionId, QList<RawVaultObject> objects)
        = 0;
    virtual QCoro::Task<UpdateVaultsObjectResponse> updateVaultObjects(
        UserId userId, VaultSessionId sessionId, QList<RawVaultObject> objects)
        = 0;
    // The ids of the items to delete, in order; duplicates are sent as given.
    virtual QCoro::Task<DeleteVaultObjectsResponse> deleteVaultObjects(
        UserId userId, VaultSessionId sessionId, QList<VaultObjectId> objectIds)
        = 0;
    virtual QCoro::Task<> dropVaultObject(UserId userId, VaultSessionId sessionId, VaultObjectId objectId) = 0;
    virtual QCoro::Task<VaultStatusResponse> getVaultStatus(QList<VaultSessionId> sessions) = 0;
    virtual QCoro::Task<> acceptShare(
        UserId userId, VaultSessionId sessionId, VaultObjectId credId, SharePackage sharePackage)
        = 0;
};

} // namespace quillmar
