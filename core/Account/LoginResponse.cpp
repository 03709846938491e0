#include "core/Account/LoginResponse.h"

#include "core/Account/GivenName.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

QString LoginResponse::givenName() const
{
    return quillmar::givenName(name);
}

LoginResponse LoginResponse::fromJson(const QJsonObject& object)
{
    return {json::field<QString>(object, QStringLiteral("email")), json::field<QString>(object, QStringLiteral("name")),
        json::field<LoginId>(object, QStringLiteral("loginId")), json::field<UserId>(object, QStringLiteral("userId"))};
}

QJsonObject LoginResponse::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("email"), email);
    json::put(object, QStringLiteral("name"), name);
    json::put(object, QStringLiteral("loginId"), loginId);
    json::put(object, QStringLiteral("userId"), userId);
    return object;
}

} // namespace quillmar
