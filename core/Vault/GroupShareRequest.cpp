#include "core/Vault/GroupShareRequest.h"

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

QString GroupShareRequest::id() const
{
    return (userId.description() + u'-' + groupId.description()).toLower();
}

GroupShareRequest GroupShareRequest::fromJson(const QJsonObject& object)
{
    return { json::field<CollectiveId>(object, QStringLiteral("groupId")),
        json::field<UserId>(object, QStringLiteral("userId")), json::field<QString>(object, QStringLiteral("email")),
        json::field<QString>(object, QStringLiteral("groupName")) };
}

} // namespace quillmar
