#pragma once

#include "core/Crypto/SecureRandom.h"

namespace quillmar::test {

// A reproducible random source (xorshift64*), so tests of generated passwords do not depend on luck.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(quint64 seed = 0x9E3779B97F4A7C15ULL)
        : m_state(seed ? seed : 1)
    {
    }

    void fill(unsigned char* data, qsizetype count) override
    {
        for (qsizetype i = 0; i < count; ++i) {
            m_state ^= m_state >> 12;
            m_state ^= m_state << 25;
            m_state ^= m_state >> 27;
            data[i] = static_cast<unsigned char>((m_state * 0x2545F4914F6CDD1DULL) >> 56);
        }
    }

private:
    quint64 m_state;
};

} // namespace quillmar::test
