#pragma once

#include <QJsonObject>

#include "core/Crypto/SharePackage.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Networking/APIError.h"
#include "core/Networking/APIResponse.h"
#include "core/Vault/VaultUser.h"

namespace quillmar {

// Shares one vault item with another user: the item key wrapped for the recipient, and the rights
// given.
struct ShareVaultObjectRequest {
    static constexpr QStringView path = u"share-vault-object";
    using Response = APIResponse;
    using Error = APIError;

    VaultSessionId token;
    UserId userId;
    UserId recipientId;
    VaultObjectId credId;
    SharePackage objKey;
    VaultUser::PermissionOptions permission;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"token", &ShareVaultObjectRequest::token },
            json::Field { u"userId", &ShareVaultObjectRequest::userId },
            json::Field { u"recipientId", &ShareVaultObjectRequest::recipientId },
            json::Field { u"credId", &ShareVaultObjectRequest::credId },
            json::Field { u"objKey", &ShareVaultObjectRequest::objKey },
            json::Field { u"permission", &ShareVaultObjectRequest::permission } };
    }
};

} // namespace quillmar
