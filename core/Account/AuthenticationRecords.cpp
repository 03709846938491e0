#include "core/Account/AuthenticationRecords.h"

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

LoginRequest LoginRequest::fromJson(const QJsonObject& object)
{
    return {json::field<QString>(object, QStringLiteral("email")),
        json::field<QString>(object, QStringLiteral("password"))};
}

QJsonObject LoginRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("email"), email);
    json::put(object, QStringLiteral("password"), password);
    return object;
}

RegisterUserRequest RegisterUserRequest::fromJson(const QJsonObject& object)
{
    return {json::field<QString>(object, QStringLiteral("email")),
        json::field<QString>(object, QStringLiteral("name")),
        json::field<QString>(object, QStringLiteral("password"))};
}

QJsonObject RegisterUserRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("email"), email);
    json::put(object, QStringLiteral("name"), name);
    json::put(object, QStringLiteral("password"), password);
    return object;
}

RegisterUserResponse RegisterUserResponse::fromJson(const QJsonObject& object)
{
    return {json::field<UserId>(object, QStringLiteral("userId")),
        json::field<LowercaseUUID>(object, QStringLiteral("token"))};
}

QJsonObject RegisterUserResponse::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("userId"), userId);
    json::put(object, QStringLiteral("token"), token);
    return object;
}

ResendConfirmationEmailRequest ResendConfirmationEmailRequest::fromJson(const QJsonObject& object)
{
    return {json::field<QString>(object, QStringLiteral("email"))};
}

QJsonObject ResendConfirmationEmailRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("email"), email);
    return object;
}

GetUserIdRequest GetUserIdRequest::fromJson(const QJsonObject& object)
{
    return {json::field<QString>(object, QStringLiteral("email"))};
}

QJsonObject GetUserIdRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("email"), email);
    return object;
}

GetUserIdResponse GetUserIdResponse::fromJson(const QJsonObject& object)
{
    return {json::field<UserId>(object, QStringLiteral("userId")),
        json::field<QString>(object, QStringLiteral("name"))};
}

QJsonObject GetUserIdResponse::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("userId"), userId);
    json::put(object, QStringLiteral("name"), name);
    return object;
}

SendLowBatteryEmailRequest SendLowBatteryEmailRequest::fromJson(const QJsonObject& object)
{
    return {json::field<QString>(object, QStringLiteral("email")),
        json::field<LockId>(object, QStringLiteral("lockId")),
        json::field<SerialNumber>(object, QStringLiteral("keyId")),
        json::field<int>(object, QStringLiteral("batteryPercent"))};
}

QJsonObject SendLowBatteryEmailRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("email"), email);
    json::put(object, QStringLiteral("lockId"), lockId);
    json::put(object, QStringLiteral("keyId"), keyId);
    json::put(object, QStringLiteral("batteryPercent"), batteryPercent);
    return object;
}

GetEmailResponse GetEmailResponse::fromJson(const QJsonObject& object)
{
    return {json::field<QString>(object, QStringLiteral("email")),
        json::field<QString>(object, QStringLiteral("name"))};
}

QJsonObject GetEmailResponse::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("email"), email);
    json::put(object, QStringLiteral("name"), name);
    return object;
}

GetEmailRequest GetEmailRequest::fromJson(const QJsonObject& object)
{
    return {json::field<UserId>(object, QStringLiteral("userId"))};
}

QJsonObject GetEmailRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("userId"), userId);
    return object;
}

} // namespace quillmar
