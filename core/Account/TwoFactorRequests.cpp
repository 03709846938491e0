#include "core/Account/TwoFactorRequests.h"

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

TwoFactorEnabledRequest TwoFactorEnabledRequest::fromJson(const QJsonObject& object)
{
    return {json::field<VaultSessionId>(object, QStringLiteral("token")),
        json::field<UserId>(object, QStringLiteral("userId"))};
}

QJsonObject TwoFactorEnabledRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("token"), token);
    json::put(object, QStringLiteral("userId"), userId);
    return object;
}

TwoFactorCheckRequest TwoFactorCheckRequest::fromJson(const QJsonObject& object)
{
    return {json::field<VaultSessionId>(object, QStringLiteral("token")),
        json::field<UserId>(object, QStringLiteral("userId")),
        json::field<QString>(object, QStringLiteral("PIN"))};
}

QJsonObject TwoFactorCheckRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("token"), token);
    json::put(object, QStringLiteral("userId"), userId);
    json::put(object, QStringLiteral("PIN"), PIN);
    return object;
}

TwoFactorSetRequest TwoFactorSetRequest::fromJson(const QJsonObject& object)
{
    return {json::field<VaultSessionId>(object, QStringLiteral("token")),
        json::field<UserId>(object, QStringLiteral("userId")),
        json::field<QString>(object, QStringLiteral("password")),
        json::field<QString>(object, QStringLiteral("newPIN"))};
}

QJsonObject TwoFactorSetRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("token"), token);
    json::put(object, QStringLiteral("userId"), userId);
    json::put(object, QStringLiteral("password"), password);
    json::put(object, QStringLiteral("newPIN"), newPIN);
    return object;
}

} // namespace quillmar
