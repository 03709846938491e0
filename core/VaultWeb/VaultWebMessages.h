#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Vault/VaultUser.h"
#include "core/VaultWeb/RawVaultObject.h"

// Bodies and answers of the vault's session and download exchanges. Every field is required both
// ways; the session id travels as "token".
namespace quillmar {

struct RegisterVaultSessionRequest {
    UserId userId;
    LockId lockId;

    QJsonObject toJson() const;
};

// The challenge that opening the session signs.
struct RegisterVaultSessionResponse {
    QByteArray challenge;

    static RegisterVaultSessionResponse fromJson(const QJsonObject& object);
};

struct OpenVaultSessionRequest {
    UserId userId;
    LockId lockId;
    QByteArray signedChallenge;

    QJsonObject toJson() const;
};

// The opened session, whose id every later request of the session sends back as its "token".
struct OpenVaultSessionResponse {
    VaultSessionId token;

    static OpenVaultSessionResponse fromJson(const QJsonObject& object);
};

struct GetAllVaultRequest {
    UserId userId;
    VaultSessionId token;

    QJsonObject toJson() const;
};

struct GetVaultObjectRequest {
    UserId userId;
    VaultSessionId token;
    QList<VaultObjectId> credIds;

    QJsonObject toJson() const;
};

// A download. An item that cannot be read is logged and left out, so one bad item never hides the
// rest of the vault; a missing "vaultData" fails the whole answer.
struct GetVaultResponse {
    QList<RawVaultObject> vaultData;

    static GetVaultResponse fromJson(const QJsonObject& object);
};

struct GetVaultObjectUsersRequest {
    UserId userId;
    VaultSessionId token;
    VaultObjectId credId;

    QJsonObject toJson() const;
};

struct GetVaultObjectUsersResponse {
    QList<VaultUser> users;

    static GetVaultObjectUsersResponse fromJson(const QJsonObject& object);
};

} // namespace quillmar
