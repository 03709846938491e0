#include "core/VaultSessions/SignedKeyCheck.h"

#include <QFile>

#include "base/QMLogger.h"
#include "core/VaultSessions/SignedKeyError.h"
#include "core/VaultWeb/VaultRequests.h"

namespace quillmar {

SignedKeyCheck::SignedKeyCheck(KeySource source)
    : m_source(std::move(source))
{
}

SignedKeyCheck::KeySource SignedKeyCheck::fromFile(const QString& path)
{
    return [path]() -> std::optional<QString> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        return QString::fromUtf8(file.readAll());
    };
}

QByteArray SignedKeyCheck::signedText(const UserId& userId, const QString& email, const PEM::PublicKey& publicKey)
{
    const QString text = userId.uuidString().toLower() + u'+' + email.toLower() + u'+' + publicKey.rawValue();
    return text.toUtf8();
}

const std::optional<QByteArray>& SignedKeyCheck::servicePublicKey()
{
    if (m_loaded) {
        return m_serviceKey;
    }
    m_loaded = true;
    std::optional<QString> text = m_source ? m_source() : std::nullopt;
    if (text) {
        text->remove(u'\r');
        try {
            m_serviceKey = PEM::toPKCS1DER(PEM::PublicKey(*text));
        } catch (const std::exception&) {
            m_serviceKey.reset();
        }
    }
    if (!m_serviceKey) {
        QMLogger::vault().error(u"The web service's public key is missing or invalid: no recipient key can be checked");
    }
    return m_serviceKey;
}

bool SignedKeyCheck::verifySignedKey(
    const UserId& userId, const QString& email, const PEM::PublicKey& publicKey, const QByteArray& signedKey)
{
    const std::optional<QByteArray>& serviceKey = servicePublicKey();
    if (!serviceKey) {
        throw SignedKeyError(SignedKeyErrorCode::failedToVerifyKey);
    }
    try {
        return PEM::verify(*serviceKey, signedText(userId, email, publicKey), signedKey);
    } catch (const CryptoStatusError& error) {
        QMLogger::vault().error(u"Failed to verify signedKey: %{public}@", { error });
        throw SignedKeyError(SignedKeyErrorCode::failedToVerifyKey, error.code());
    }
}

PEM::PublicKey SignedKeyCheck::checkedKey(
    const UserId& userId, const QString& email, const GetVaultPublicKeyResponse& answer)
{
    if (!answer.signedKey) {
        throw SignedKeyError(SignedKeyErrorCode::noSignedKey);
    }
    if (!verifySignedKey(userId, email, answer.rsaPublicKey, *answer.signedKey)) {
        throw SignedKeyError(SignedKeyErrorCode::failedToVerifyKey);
    }
    return answer.rsaPublicKey;
}

} // namespace quillmar
