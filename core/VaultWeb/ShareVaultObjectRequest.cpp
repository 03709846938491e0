#include "core/VaultWeb/ShareVaultObjectRequest.h"

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

ShareVaultObjectRequest ShareVaultObjectRequest::fromJson(const QJsonObject& object)
{
    return {json::field<VaultSessionId>(object, QStringLiteral("token")),
        json::field<UserId>(object, QStringLiteral("userId")), json::field<UserId>(object, QStringLiteral("recipientId")),
        json::field<VaultObjectId>(object, QStringLiteral("credId")),
        json::field<SharePackage>(object, QStringLiteral("objKey")),
        json::field<VaultUser::PermissionOptions>(object, QStringLiteral("permission"))};
}

QJsonObject ShareVaultObjectRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("token"), token);
    json::put(object, QStringLiteral("userId"), userId);
    json::put(object, QStringLiteral("recipientId"), recipientId);
    json::put(object, QStringLiteral("credId"), credId);
    json::put(object, QStringLiteral("objKey"), objKey);
    json::put(object, QStringLiteral("permission"), permission);
    return object;
}

} // namespace quillmar
