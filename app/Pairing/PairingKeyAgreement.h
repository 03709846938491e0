#pragma once

#include <optional>

#include <QByteArray>

#include "core/Crypto/EllipticCurve.h"
#include "core/Crypto/EncryptionKey.h"

namespace quillmar {

// This side of the key agreement with a device being paired, and both checks of the key agreed: the
// key pair the web service made for the pairing, the AES key agreed from the device's public key and
// salt, the answer to the device's challenge, and this side's challenge and the check of its reply.
class PairingKeyAgreement {
public:
    static constexpr qsizetype PublicKeyLength = 65;
    static constexpr qsizetype PublicKeyPartLength = 16;
    static constexpr qsizetype ChallengeLength = 16;

    // The key pair from the private key the web service made; false when it makes none.
    bool takePrivateKey(const QByteArray& privateKey);
    bool hasKeyPair() const { return m_keyPair.has_value(); }
    // This side's public key as a fob is given it: without its header byte.
    QByteArray publicKeyToWrite() const;
    // The key agreed with the device's public key and salt; none without a key pair or a salt.
    std::optional<EncryptionKey> agreeKey(const QByteArray& devicePublicKey, const QByteArray& salt) const;
    // The device's challenge opened with the key agreed: the answer the device expects.
    static std::optional<QByteArray> answerChallenge(const EncryptionKey& key, const QByteArray& challenge);
    // A fresh challenge of this side, and how it is sent: sealed with the key agreed.
    static QByteArray newChallenge();
    static std::optional<QByteArray> sealChallenge(const EncryptionKey& key, const QByteArray& challenge);
    // Whether the device's reply is this side's challenge, compared in constant time.
    static bool replyMatches(const QByteArray& reply, const QByteArray& challenge);

private:
    std::optional<EllipticCurve> m_keyPair;
};

} // namespace quillmar
