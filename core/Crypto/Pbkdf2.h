#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>

#include "base/EnumTable.h"
#include "base/Error.h"
#include "core/Crypto/HMAC.h"

namespace quillmar::PKCS5 {

enum class PBKDF2ErrorCode { invalidInput, derivedKeyTooLong };

} // namespace quillmar::PKCS5

namespace quillmar {

// The raw value is the code's number; the text, the error's message, is the code's name.
template <>
inline constexpr auto enumTable<PKCS5::PBKDF2ErrorCode> = makeEnumTable<PKCS5::PBKDF2ErrorCode, int>(u"PBKDF2Error",
    {
        { PKCS5::PBKDF2ErrorCode::invalidInput, 0, u"invalidInput" },
        { PKCS5::PBKDF2ErrorCode::derivedKeyTooLong, 1, u"derivedKeyTooLong" },
    });

} // namespace quillmar

namespace quillmar::PKCS5 {

class PBKDF2Error : public CodedError<PBKDF2ErrorCode> {
public:
    explicit PBKDF2Error(Code code);
};

// PBKDF2 (RFC 8018, 5.2) with HMAC as its pseudo-random function. CPU-heavy for high iteration
// counts: callers on the GUI thread move it to `QtConcurrent::run`.
class PBKDF2 {
public:
    using Error = PBKDF2Error;

    // Throws `PBKDF2Error`: `invalidInput` for an empty salt, an iteration count below 1 or a negative
    // key length; `derivedKeyTooLong` beyond (2^32 - 1) tag lengths. An empty password is allowed.
    // Without a key length the key is one tag long.
    PBKDF2(QByteArrayView password, QByteArrayView salt, int iterations, std::optional<qint64> keyLength,
        HMAC::Variant variant);

    const QByteArray& salt() const { return m_salt; }
    int iterations() const { return m_iterations; }
    qint64 numBlocks() const { return m_numBlocks; }
    qint64 dkLen() const { return m_dkLen; }

    // The derived key, exactly `dkLen()` bytes.
    QByteArray calculate() const;
    QByteArray operator()() const { return calculate(); }

private:
    QByteArray calculateByHmac() const;

    QByteArray m_password;
    QByteArray m_salt;
    int m_iterations;
    qint64 m_numBlocks;
    qint64 m_dkLen;
    HMAC::Variant m_variant;
};

// The key stretch of the device key agreement, which its peers fix: PBKDF2 with HMAC-MD5,
// 100 iterations, 16 bytes. MD5 and the low count are weak; use this for that protocol only.
QByteArray keyAgreementProtocolOnlyPbkdf2Md5(QByteArrayView sharedSecret, QByteArrayView salt);

} // namespace quillmar::PKCS5
