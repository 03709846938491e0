#include "core/Account/AuthRequestService.h"

#include <QUuid>

#include "core/KeyDevices/QuillmarGo.h"
#include "core/Crypto/Bytes.h"
#include "core/Crypto/SecureRandom.h"
#include "core/Networking/ChallengeCipher.h"

namespace quillmar {

namespace {

constexpr qsizetype ChallengeBytes = 16;

} // namespace

AuthRequest::AuthRequest(QString requestID, QString websiteUrl, AuthResponseStatus status)
    : m_requestID(std::move(requestID))
    , m_websiteUrl(std::move(websiteUrl))
    , m_status(status)
    , m_challengeValue(QString::fromLatin1(SecureRandom::randomBytes(ChallengeBytes).toHex().toUpper()))
    , m_requestDate(QDateTime::currentDateTimeUtc())
{
}

bool AuthRequest::matchesChallenge(const QString& challenge) const
{
    return Bytes::constantTimeEquals(challenge.toUtf8(), m_challengeValue.toUtf8());
}

AuthRequest AuthRequestService::generateRequest(const AuthRequestParam& params) const
{
    return AuthRequest(
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), params.websiteUrl, AuthResponseStatus::pending);
}

AuthRequestPayload::AuthRequestPayload(
    QString requestID, KeyLockId keyLockId, QString websiteUrl, QString encryptedData)
    : m_requestID(std::move(requestID))
    , m_websiteUrl(std::move(websiteUrl))
    , m_keyLockId(std::move(keyLockId))
    , m_encryptedChallengeValue(std::move(encryptedData))
{
}

std::optional<AuthRequestPayload> AuthRequestPayload::make(const SerialNumber& serialNumber,
    const EncryptionKey& encryptionKey, const LockId& localLockId, const QString& requestID, const QString& websiteUrl,
    const QString& challengeValue)
{
    // The key expects exactly one block; anything else is not an approval challenge.
    const std::optional<QByteArray> plain = ChallengeCipher::decodeHex(challengeValue);
    if (!plain || plain->size() != ChallengeBytes) {
        return std::nullopt;
    }
    const std::optional<QString> encrypted = ChallengeCipher::encrypt(challengeValue, encryptionKey);
    if (!encrypted) {
        return std::nullopt;
    }
    return AuthRequestPayload(requestID, KeyLockId::make(localLockId, serialNumber), websiteUrl, *encrypted);
}

std::optional<AuthRequestPayload> AuthRequestPayload::make(
    const QuillmarGo& key, const QString& requestID, const QString& websiteUrl, const QString& challengeValue)
{
    const std::optional<LockId> localLockId = key.lockId();
    if (!localLockId) {
        return std::nullopt;
    }
    return make(key.serialNumber(), key.encryptionKey(), *localLockId, requestID, websiteUrl, challengeValue);
}

} // namespace quillmar
