#pragma once

#include <QJsonObject>

#include "core/Account/AccountIdentifiers.h"
#include "core/Crypto/SharePackage.h"
#include "core/Networking/APIError.h"
#include "core/Networking/APIResponse.h"

namespace quillmar {

// Shares one vault item with another user: the item key wrapped for the recipient, and the rights
// given. `permission` is the raw value of the item user's permission options (a 32-bit set).
struct ShareVaultObjectRequest {
    static constexpr QStringView path = u"share-vault-object";
    using Response = APIResponse;
    using Error = APIError;

    VaultSessionId token;
    UserId userId;
    UserId recipientId;
    VaultObjectId credId;
    SharePackage objKey;
    quint32 permission = 0;

    static ShareVaultObjectRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

} // namespace quillmar
