#pragma once

#include <optional>
#include <tuple>

#include <QJsonObject>
#include <QList>

#include "core/Crypto/AesKeys.h"
#include "core/Crypto/GCMObject.h"
#include "core/Crypto/PEM.h"
#include "core/Crypto/SharePackage.h"
#include "core/Crypto/VaultKey.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"
#include "core/KeyDevices/SerialNumber.h"
#include "core/Networking/APIResponse.h"
#include "core/Networking/NetworkPath.h"
#include "core/Networking/SetupError.h"
#include "core/Vault/VaultState.h"
#include "core/VaultWeb/RawVaultObject.h"
#include "core/VaultWeb/VaultNetworkPaths.h"

// Bodies and answers of the vault's exchanges with the web service. Each body goes by POST to
// "/api/" and its endpoint name; the vault session id travels as "token".
namespace quillmar {

// The KEK arrives sealed under the key device's encryption key. Read by hand: neither member has an
// empty state to start reading from.
struct GetVaultKeyResponse {
    GCMObject<KeyEncryptionKey> KEK;
    VaultKey vaultKey;

    static GetVaultKeyResponse fromJson(const QJsonObject& object);
};

// Read by hand: a key has no empty state to start reading from.
struct GetVaultPublicKeyResponse {
    PEM::PublicKey rsaPublicKey;
    // The service's signature over the key, checked by group sharing; may be absent.
    std::optional<QByteArray> signedKey;

    static GetVaultPublicKeyResponse fromJson(const QJsonObject& object);
};

// The ids of the items the service created, updated or deleted.
struct VaultObjectIdsResponse {
    QList<VaultObjectId> credIds;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"credIds", &VaultObjectIdsResponse::credIds } };
    }
};

// One state per session asked about.
struct VaultStatusResponse {
    QList<VaultState> vaultStates;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"vaultStates", &VaultStatusResponse::vaultStates } };
    }
};

using CreateVaultObjectsResponse = VaultObjectIdsResponse;
using UpdateVaultsObjectResponse = VaultObjectIdsResponse;
using DeleteVaultObjectsResponse = VaultObjectIdsResponse;

// The vault's keys for a login (`loginId`) or for this computer as a lock (`lockId`); exactly one is set.
struct GetVaultKeyRequest {
    static constexpr QStringView path = rawValue(VaultNetworkPaths::getVaultKey);
    using Response = GetVaultKeyResponse;
    using Error = SetupError;

    UserId userId;
    SerialNumber keyId;
    std::optional<LoginId> loginId;
    std::optional<LockId> lockId;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"userId", &GetVaultKeyRequest::userId },
            json::Field { u"keyId", &GetVaultKeyRequest::keyId },
            json::Field { u"loginId", &GetVaultKeyRequest::loginId },
            json::Field { u"lockId", &GetVaultKeyRequest::lockId } };
    }
};

struct AcceptShareRequest {
    static constexpr QStringView path = rawValue(VaultNetworkPaths::acceptShare);
    using Response = APIResponse;
    using Error = SetupError;

    UserId userId;
    VaultSessionId token;
    VaultObjectId credId;
    // Sent as "objKey".
    SharePackage sharePackage;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"userId", &AcceptShareRequest::userId },
            json::Field { u"token", &AcceptShareRequest::token },
            json::Field { u"credId", &AcceptShareRequest::credId },
            json::Field { u"objKey", &AcceptShareRequest::sharePackage } };
    }
};

struct GetVaultPublicKeyRequest {
    static constexpr QStringView path = rawValue(VaultNetworkPaths::getVaultPublicKey);
    using Response = GetVaultPublicKeyResponse;
    using Error = SetupError;

    UserId userId;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"userId", &GetVaultPublicKeyRequest::userId } };
    }
};

// Items to store; creation and update send the same body to their own endpoints.
struct VaultObjectsRequest {
    VaultSessionId token;
    UserId userId;
    QList<RawVaultObject> vaultObjects;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"token", &VaultObjectsRequest::token },
            json::Field { u"userId", &VaultObjectsRequest::userId },
            json::Field { u"vaultObjects", &VaultObjectsRequest::vaultObjects } };
    }
};

struct CreateVaultObjectsRequest : VaultObjectsRequest {
    static constexpr QStringView path = rawValue(VaultNetworkPaths::createVaultObject);
    static constexpr qint64 answerSizeLimit = AnswerSizeLimit::list;
    using Response = CreateVaultObjectsResponse;
    using Error = SetupError;
};

struct UpdateVaultObjectsRequest : VaultObjectsRequest {
    static constexpr QStringView path = rawValue(VaultNetworkPaths::updateVaultObject);
    static constexpr qint64 answerSizeLimit = AnswerSizeLimit::list;
    using Response = UpdateVaultsObjectResponse;
    using Error = SetupError;
};

struct DeleteVaultObjectsRequest {
    static constexpr QStringView path = rawValue(VaultNetworkPaths::deleteVaultObject);
    static constexpr qint64 answerSizeLimit = AnswerSizeLimit::list;
    using Response = DeleteVaultObjectsResponse;
    using Error = SetupError;

    VaultSessionId token;
    UserId userId;
    QList<VaultObjectId> credIds;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"token", &DeleteVaultObjectsRequest::token },
            json::Field { u"userId", &DeleteVaultObjectsRequest::userId },
            json::Field { u"credIds", &DeleteVaultObjectsRequest::credIds } };
    }
};

struct DropVaultObjectRequest {
    static constexpr QStringView path = rawValue(VaultNetworkPaths::dropVaultObject);
    using Response = APIResponse;
    using Error = SetupError;

    VaultSessionId token;
    UserId userId;
    VaultObjectId credId;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"token", &DropVaultObjectRequest::token },
            json::Field { u"userId", &DropVaultObjectRequest::userId },
            json::Field { u"credId", &DropVaultObjectRequest::credId } };
    }
};

struct VaultStatusRequest {
    static constexpr QStringView path = rawValue(VaultNetworkPaths::vaultStatus);
    static constexpr qint64 answerSizeLimit = AnswerSizeLimit::list;
    using Response = VaultStatusResponse;
    using Error = SetupError;

    QList<VaultSessionId> sessions;

    static constexpr auto fields() { return std::tuple { json::Field { u"sessions", &VaultStatusRequest::sessions } }; }
};

} // namespace quillmar
