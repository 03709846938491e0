#include "core/Crypto/SecureRandom.h"

#include <algorithm>
#include <limits>

#include <openssl/rand.h>

#include "core/Crypto/CryptoError.h"

namespace quillmar {

QByteArray RandomSource::bytes(qsizetype count)
{
    if (count < 0) {
        throw CryptoError(CryptoErrorCode::InvalidParameter, QStringLiteral("Negative random byte count"));
    }
    QByteArray result(count, Qt::Uninitialized);
    fill(reinterpret_cast<unsigned char*>(result.data()), count);
    return result;
}

std::uint32_t RandomSource::uniform(std::uint32_t upperBound)
{
    if (upperBound == 0) {
        throw CryptoError(CryptoErrorCode::InvalidParameter, QStringLiteral("Empty random range"));
    }
    // Draws at or above the largest multiple of upperBound that fits would favour the low results,
    // so they are drawn again. Small ranges draw single bytes.
    const int width = upperBound <= 256 ? 1 : 4;
    const std::uint64_t range = std::uint64_t(1) << (8 * width);
    const std::uint64_t limit = range - range % upperBound;
    for (;;) {
        unsigned char raw[4];
        fill(raw, width);
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i) {
            value = value << 8 | raw[i];
        }
        if (value < limit) {
            return std::uint32_t(value % upperBound);
        }
    }
}

void SecureRandom::fill(unsigned char* data, qsizetype count)
{
    while (count > 0) {
        const int chunk = int(std::min<qsizetype>(count, std::numeric_limits<int>::max()));
        if (RAND_bytes(data, chunk) != 1) {
            throw CryptoError::fromOpenSsl(CryptoErrorCode::RandomGenerationFailed, QStringLiteral("RAND_bytes"));
        }
        data += chunk;
        count -= chunk;
    }
}

SecureRandom& SecureRandom::shared()
{
    static SecureRandom instance;
    return instance;
}

QByteArray SecureRandom::randomBytes(qsizetype count)
{
    return shared().bytes(count);
}

} // namespace quillmar
