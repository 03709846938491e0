#include "core/Crypto/CryptoError.h"

#include <openssl/err.h>

namespace quillmar {

CryptoError CryptoError::fromOpenSsl(Code code, const QString& operation)
{
    QStringList reasons;
    while (const unsigned long error = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(error, buffer, sizeof buffer);
        reasons << QString::fromUtf8(buffer);
    }
    if (reasons.isEmpty()) {
        return { code, operation + QStringLiteral(" failed") };
    }
    return { code, operation + QStringLiteral(" failed: ") + reasons.join(QStringLiteral("; ")) };
}

} // namespace quillmar
