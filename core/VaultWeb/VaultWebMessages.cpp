#include "core/VaultWeb/VaultWebMessages.h"

#include "core/Foundation/FailableDecodable.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

namespace {

const QString UserIdKey = QStringLiteral("userId");
const QString LockIdKey = QStringLiteral("lockId");
const QString TokenKey = QStringLiteral("token");

} // namespace

QJsonObject RegisterVaultSessionRequest::toJson() const
{
    QJsonObject object;
    json::put(object, UserIdKey, userId);
    json::put(object, LockIdKey, lockId);
    return object;
}

RegisterVaultSessionResponse RegisterVaultSessionResponse::fromJson(const QJsonObject& object)
{
    return {json::field<QByteArray>(object, QStringLiteral("challenge"))};
}

QJsonObject OpenVaultSessionRequest::toJson() const
{
    QJsonObject object;
    json::put(object, UserIdKey, userId);
    json::put(object, LockIdKey, lockId);
    json::put(object, QStringLiteral("signedChallenge"), signedChallenge);
    return object;
}

OpenVaultSessionResponse OpenVaultSessionResponse::fromJson(const QJsonObject& object)
{
    return {json::field<VaultSessionId>(object, TokenKey)};
}

QJsonObject GetAllVaultRequest::toJson() const
{
    QJsonObject object;
    json::put(object, UserIdKey, userId);
    json::put(object, TokenKey, token);
    return object;
}

QJsonObject GetVaultObjectRequest::toJson() const
{
    QJsonObject object;
    json::put(object, UserIdKey, userId);
    json::put(object, TokenKey, token);
    json::put(object, QStringLiteral("credIds"), credIds);
    return object;
}

GetVaultResponse GetVaultResponse::fromJson(const QJsonObject& object)
{
    GetVaultResponse response;
    for (auto& element : json::field<QList<FailableDecodable<RawVaultObject>>>(object, QStringLiteral("vaultData"))) {
        if (element.base) {
            response.vaultData.append(std::move(*element.base));
        }
    }
    return response;
}

QJsonObject GetVaultObjectUsersRequest::toJson() const
{
    QJsonObject object;
    json::put(object, UserIdKey, userId);
    json::put(object, TokenKey, token);
    json::put(object, QStringLiteral("credId"), credId);
    return object;
}

GetVaultObjectUsersResponse GetVaultObjectUsersResponse::fromJson(const QJsonObject& object)
{
    return {json::field<QList<VaultUser>>(object, QStringLiteral("users"))};
}

} // namespace quillmar
