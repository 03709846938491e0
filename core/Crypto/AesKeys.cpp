#include "core/Crypto/AesKeys.h"

#include <climits>

#include <openssl/rand.h>

#include "core/Crypto/AesCipherError.h"
#include "core/Crypto/OpenSslKeyHandles.h"

namespace quillmar {

QByteArray randomBytes(qsizetype count)
{
    QByteArray buffer(count, '\0');
    if (count > INT_MAX || (count > 0 && RAND_bytes(openssl::bytes(buffer), static_cast<int>(count)) != 1)) {
        openssl::discardErrors();
        throw AesCipherError(AesCipherErrorCode::CipherFailed);
    }
    return buffer;
}

} // namespace quillmar
