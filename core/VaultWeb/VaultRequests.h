#pragma once

#include <optional>

#include <QJsonObject>
#include <QList>

#include "core/Crypto/AesKeys.h"
#include "core/Crypto/GCMObject.h"
#include "core/Crypto/PEM.h"
#include "core/Crypto/SharePackage.h"
#include "core/Crypto/VaultKey.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/KeyDevices/SerialNumber.h"
#include "core/Networking/SetupError.h"
#include "core/Vault/VaultState.h"
#include "core/VaultWeb/RawVaultObject.h"

// Bodies and answers of the vault's exchanges with the web service. Each body goes by POST to
// "/api/" and its endpoint name (`VaultNetworkPaths`); the vault session id travels as "token".
namespace quillmar {

// The vault's keys for a login (`loginId`) or for this computer as a lock (`lockId`); exactly one is set.
struct GetVaultKeyRequest {
    UserId userId;
    SerialNumber keyId;
    std::optional<LoginId> loginId;
    std::optional<LockId> lockId;

    static GetVaultKeyRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

// The KEK arrives sealed under the key device's encryption key.
struct GetVaultKeyResponse {
    GCMObject<KeyEncryptionKey> KEK;
    VaultKey vaultKey;

    static GetVaultKeyResponse fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

struct AcceptShareRequest {
    UserId userId;
    VaultSessionId token;
    VaultObjectId credId;
    // Sent as "objKey".
    SharePackage sharePackage;

    static AcceptShareRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

struct GetVaultPublicKeyResponse {
    PEM::PublicKey rsaPublicKey;
    // The service's signature over the key, checked by group sharing; may be absent.
    std::optional<QByteArray> signedKey;

    static GetVaultPublicKeyResponse fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

struct GetVaultPublicKeyRequest {
    static constexpr QStringView path = u"get-vault-public-key";
    using Response = GetVaultPublicKeyResponse;
    using Error = SetupError;

    UserId userId;

    static GetVaultPublicKeyRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

// Items to store; creation and update send the same body to their own endpoints.
struct VaultObjectsRequest {
    VaultSessionId token;
    UserId userId;
    QList<RawVaultObject> vaultObjects;

    static VaultObjectsRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

using CreateVaultObjectsRequest = VaultObjectsRequest;
using UpdateVaultObjectsRequest = VaultObjectsRequest;

struct DeleteVaultObjectsRequest {
    VaultSessionId token;
    UserId userId;
    QList<VaultObjectId> credIds;

    static DeleteVaultObjectsRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

struct DropVaultObjectRequest {
    VaultSessionId token;
    UserId userId;
    VaultObjectId credId;

    static DropVaultObjectRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

struct VaultStatusRequest {
    QList<VaultSessionId> sessions;

    static VaultStatusRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

// The ids of the items the service created, updated or deleted.
struct VaultObjectIdsResponse {
    QList<VaultObjectId> credIds;

    static VaultObjectIdsResponse fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

// One state per session asked about.
struct VaultStatusResponse {
    QList<VaultState> vaultStates;

    static VaultStatusResponse fromJson(const QJsonObject& object);
};

using CreateVaultObjectsResponse = VaultObjectIdsResponse;
using UpdateVaultsObjectResponse = VaultObjectIdsResponse;
using DeleteVaultObjectsResponse = VaultObjectIdsResponse;

} // namespace quillmar
