#include "core/Crypto/SharePackage.h"

#include "base/QMLogger.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

namespace {
const QString AesKey = QStringLiteral("aes");
const QString RsaKey = QStringLiteral("rsa");
} // namespace

GCMObject<AESKey> SharePackage::acceptShare(
    const Encrypted<AESKey>& rsa, const PEM::PrivateKey& privateKey, const ContentEncryptionKey& cek)
{
    const AESKey itemKey = PEM::decrypt(privateKey, rsa);
    return encrypt(cek, itemKey, makeNonce());
}

SharePackage SharePackage::fromJson(const QJsonObject& object)
{
    try {
        return SharePackage(json::field<GCMObject<AESKey>>(object, AesKey));
    } catch (const DecodingError& aesError) {
        QMLogger::vault().error(u"Failed to decode AES key. Tring RSA key... %@", { LogArgument(aesError) });
    }
    try {
        return SharePackage(json::field<Encrypted<AESKey>>(object, RsaKey));
    } catch (const DecodingError& rsaError) {
        QMLogger::vault().error(u"Failed to decode RSA key %@", { LogArgument(rsaError) });
        throw;
    }
}

QJsonObject SharePackage::toJson() const
{
    QJsonObject object;
    if (const auto* owned = std::get_if<Owned>(&m_type)) {
        json::put(object, AesKey, owned->aes);
        object.insert(RsaKey, QString());
    } else {
        json::put(object, RsaKey, std::get<Shared>(m_type).rsa);
        object.insert(AesKey, QString());
    }
    return object;
}

} // namespace quillmar
