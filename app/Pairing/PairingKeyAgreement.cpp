#include "app/Pairing/PairingKeyAgreement.h"

#include "core/Crypto/Bytes.h"
#include "core/Crypto/SecureRandom.h"

namespace quillmar {

bool PairingKeyAgreement::takePrivateKey(const QByteArray& privateKey)
{
    m_keyPair = EllipticCurve::fromPrivateKey(privateKey);
    return m_keyPair.has_value();
}

QByteArray PairingKeyAgreement::publicKeyToWrite() const
{
    return m_keyPair->publicKey().mid(1);
}

std::optional<EncryptionKey> PairingKeyAgreement::agreeKey(
    const QByteArray& devicePublicKey, const QByteArray& salt) const
{
    // An empty salt would leave the key to the curve secret alone.
    if (!m_keyPair || salt.isEmpty()) {
        return std::nullopt;
    }
    return m_keyPair->deriveKey(devicePublicKey, Salt(salt));
}

std::optional<QByteArray> PairingKeyAgreement::answerChallenge(const EncryptionKey& key, const QByteArray& challenge)
{
    return key.decrypt(Encrypted<QByteArray>(challenge), EncryptionKey::Padding::None);
}

QByteArray PairingKeyAgreement::newChallenge()
{
    return SecureRandom::randomBytes(ChallengeLength);
}

std::optional<QByteArray> PairingKeyAgreement::sealChallenge(const EncryptionKey& key, const QByteArray& challenge)
{
    const auto encrypted = key.encrypt(challenge, EncryptionKey::Padding::None);
    if (!encrypted) {
        return std::nullopt;
    }
    return encrypted->rawValue();
}

bool PairingKeyAgreement::replyMatches(const QByteArray& reply, const QByteArray& challenge)
{
    return Bytes::constantTimeEquals(reply, challenge);
}

} // namespace quillmar
