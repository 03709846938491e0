#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

#include "core/Crypto/PEM.h"
#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

struct GetVaultPublicKeyResponse;

// The web service hands out every account's public key, but a key is only trusted when the service
// also signed it with its own key: a compromised or impersonated service cannot then slip its own
// key in for a recipient's. The service's public key is deployment data read once, on first use; a
// missing, unreadable or invalid one fails every check closed. Lives on the main thread.
class SignedKeyCheck {
public:
    // The service key's PEM text; nothing when there is none to read.
    using KeySource = std::function<std::optional<QString>()>;

    explicit SignedKeyCheck(KeySource source);

    // The PEM file at `path`; nothing when it cannot be read.
    static KeySource fromFile(const QString& path);

    // What the service signs: the account id in lower case, "+", the e-mail in lower case, "+", and
    // the PEM exactly as received.
    static QByteArray signedText(const UserId& userId, const QString& email, const PEM::PublicKey& publicKey);

    // True for a valid signature, false for one that does not match. Throws `SignedKeyError`
    // `failedToVerifyKey`, with the crypto status when the check reports one, when no verdict is
    // possible (also without a usable service key).
    bool verifySignedKey(
        const UserId& userId, const QString& email, const PEM::PublicKey& publicKey, const QByteArray& signedKey);

    // The answer's key once its signature has passed; throws `noSignedKey` when it carries none and
    // `failedToVerifyKey` when the signature does not match or cannot be checked.
    PEM::PublicKey checkedKey(const UserId& userId, const QString& email, const GetVaultPublicKeyResponse& answer);

private:
    const std::optional<QByteArray>& servicePublicKey();

    KeySource m_source;
    bool m_loaded = false;
    // PKCS #1 DER.
    std::optional<QByteArray> m_serviceKey;
};

} // namespace quillmar
