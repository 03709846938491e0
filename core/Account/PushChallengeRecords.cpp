#include "core/Account/PushChallengeRecords.h"

#include "core/Foundation/JsonCoding.h"
#include "core/Networking/ChallengeCipher.h"

namespace quillmar {

std::optional<KeyChallenge> KeyChallenge::make(
    const SerialNumber& serialNumber, const EncryptionKey& encryptionKey, const QString& challengeValue)
{
    if (auto challenge = ChallengeCipher::encrypt(challengeValue, encryptionKey)) {
        return KeyChallenge{serialNumber.text(), *challenge};
    }
    return std::nullopt;
}

KeyChallenge KeyChallenge::fromJson(const QJsonObject& object)
{
    return {json::field<QString>(object, QStringLiteral("serial")),
        json::field<QString>(object, QStringLiteral("challenge"))};
}

QJsonObject KeyChallenge::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("serial"), serial);
    json::put(object, QStringLiteral("challenge"), challenge);
    return object;
}

OTPChallengeRequest OTPChallengeRequest::fromJson(const QJsonObject& object)
{
    return {json::field<QString>(object, QStringLiteral("request_id")),
        json::field<QList<KeyChallenge>>(object, QStringLiteral("key_challenge")),
        json::field<QString>(object, QStringLiteral("web_url"))};
}

QJsonObject OTPChallengeRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("request_id"), requestId);
    json::put(object, QStringLiteral("key_challenge"), keyChallenge);
    json::put(object, QStringLiteral("web_url"), webUrl);
    return object;
}

OTPChallengeResponseRequest OTPChallengeResponseRequest::fromJson(const QJsonObject& object)
{
    return {json::field<QList<QString>>(object, QStringLiteral("request_ids"))};
}

QJsonObject OTPChallengeResponseRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("request_ids"), requestIds);
    return object;
}

OTPUserResponse OTPUserResponse::fromJson(const QJsonObject& object)
{
    return {json::field<QString>(object, QStringLiteral("challengeResponse")),
        json::field<bool>(object, QStringLiteral("approvalStatus")),
        json::field<QString>(object, QStringLiteral("keySerial"))};
}

QJsonObject OTPUserResponse::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("challengeResponse"), challengeResponse);
    json::put(object, QStringLiteral("approvalStatus"), approvalStatus);
    json::put(object, QStringLiteral("keySerial"), keySerial);
    return object;
}

ChallengeResponse ChallengeResponse::fromJson(const QJsonObject& object)
{
    return {json::field<QString>(object, QStringLiteral("requestId")),
        json::field<bool>(object, QStringLiteral("completed")),
        json::field<QString>(object, QStringLiteral("createdAt")),
        json::optionalField<QString>(object, QStringLiteral("updatedAt")),
        json::optionalField<OTPUserResponse>(object, QStringLiteral("userResponse")),
        json::field<QString>(object, QStringLiteral("webUrl"))};
}

QJsonObject ChallengeResponse::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("requestId"), requestId);
    json::put(object, QStringLiteral("completed"), completed);
    json::put(object, QStringLiteral("createdAt"), createdAt);
    json::put(object, QStringLiteral("updatedAt"), updatedAt);
    json::put(object, QStringLiteral("userResponse"), userResponse);
    json::put(object, QStringLiteral("webUrl"), webUrl);
    return object;
}

OTPChallengeResponse OTPChallengeResponse::fromJson(const QJsonObject& object)
{
    return {json::field<QList<ChallengeResponse>>(object, QStringLiteral("pendingChallenges"))};
}

QJsonObject OTPChallengeResponse::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("pendingChallenges"), pendingChallenges);
    return object;
}

OTPResponse OTPResponse::fromJson(const QJsonObject& object)
{
    return {json::field<QString>(object, QStringLiteral("message"))};
}

QJsonObject OTPResponse::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("message"), message);
    return object;
}

} // namespace quillmar
