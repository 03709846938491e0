#pragma once

#include <cstdint>

#include <QByteArray>

namespace quillmar {

// A source of uniformly random bytes. Code whose results depend on randomness takes one, so tests
// can pass a scripted source; production code passes `SecureRandom::shared()`.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // Fills `count` bytes at `data`; throws when no random bytes can be produced.
    virtual void fill(unsigned char* data, qsizetype count) = 0;

    QByteArray bytes(qsizetype count);

    // A value uniform in [0, upperBound), without modulo bias: draws that would bias the result
    // are discarded and drawn again. `upperBound` must be at least 1.
    std::uint32_t uniform(std::uint32_t upperBound);
};

// The platform's cryptographically secure generator (OpenSSL's RAND_bytes). A failure throws
// `CryptoError`; it never hands out a partly filled or zeroed buffer.
class SecureRandom final : public RandomSource {
public:
    void fill(unsigned char* data, qsizetype count) override;

    static SecureRandom& shared();

    // `count` fresh random bytes.
    static QByteArray randomBytes(qsizetype count);
};

} // namespace quillmar
