#include "core/Crypto/GCMObject.h"

#include "base/QMLogger.h"
#include "core/Crypto/AesCipher.h"
#include "core/Crypto/AesCipherError.h"
#include "core/Crypto/AesGcmOpener.h"

namespace quillmar::detail {

QByteArray sealLogged(const QByteArray& key, const QByteArray& nonce, const QByteArray& plaintext,
    const QString& keyTypeName, const QString& valueTypeName)
{
    try {
        return AesCipher::sealGcm(key, nonce, plaintext, QByteArray());
    } catch (const AesCipherError& error) {
        QMLogger::generic().error(u"AES.GCM: %{public}s Failed to encrypt %{public}s: %@",
            { keyTypeName, valueTypeName, LogArgument(error) });
        throw;
    }
}

QByteArray openLogged(const QByteArray& key, const QByteArray& nonce, const QByteArray& sealed,
    const QByteArray& additionalData, const QString& keyTypeName, const QString& valueTypeName)
{
    try {
        return AesCipher::openGcm(key, nonce, sealed, additionalData);
    } catch (const AesCipherError& error) {
        QMLogger::generic().error(u"AES.GCM: %{public}s Failed to decrypt %{public}s: %@",
            { keyTypeName, valueTypeName, LogArgument(error) });
        throw;
    }
}

QByteArrayView openLogged(AesGcmOpener& opener, const QByteArray& key, const QByteArray& nonce,
    const QByteArray& sealed, QByteArrayView additionalData, const QString& keyTypeName, const QString& valueTypeName)
{
    try {
        return opener.open(key, nonce, sealed, additionalData);
    } catch (const AesCipherError& error) {
        QMLogger::generic().error(u"AES.GCM: %{public}s Failed to decrypt %{public}s: %@",
            { keyTypeName, valueTypeName, LogArgument(error) });
        throw;
    }
}

} // namespace quillmar::detail
