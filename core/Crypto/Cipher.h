#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "base/EnumTable.h"
#include "base/Error.h"

namespace quillmar {

enum class CipherErrorCode { encrypt, decrypt };

template <>
inline constexpr auto enumTable<CipherErrorCode> = makeEnumTable<CipherErrorCode, int>(u"CipherError",
    {
        { CipherErrorCode::encrypt, 0, u"The data could not be encrypted." },
        { CipherErrorCode::decrypt, 1, u"The data could not be decrypted." },
    });

// What a `Cipher` reports when it cannot transform the bytes it was given.
class CipherError : public CodedError<CipherErrorCode> {
public:
    explicit CipherError(Code code)
        : CodedError(code, enumText(code))
    {
    }
};

// A block or stream cipher over bytes, for code that should not care which one it holds. The vault's
// own AES goes through `AesCipher`, which fixes its modes and errors, and does not adopt this.
class Cipher {
public:
    virtual ~Cipher();
    virtual qsizetype keySize() const = 0;
    // Both may throw `CipherError`; a view serves a whole array as well as a slice of one.
    virtual QByteArray encrypt(QByteArrayView bytes) = 0;
    virtual QByteArray decrypt(QByteArrayView bytes) = 0;
};

namespace Bytes {

// Reads left to right at the call site: `Bytes::encrypt(payload, cipher)`. Failures pass through.
inline QByteArray encrypt(QByteArrayView bytes, Cipher& cipher)
{
    return cipher.encrypt(bytes);
}
inline QByteArray decrypt(QByteArrayView bytes, Cipher& cipher)
{
    return cipher.decrypt(bytes);
}

} // namespace Bytes

} // namespace quillmar
