#pragma once

#include <QByteArray>

#include "app/KeyAuth/ByteStreamEncoder.h"

namespace quillmar {

// Runs one whole encoding: the bytes of `value`, or the KeyCommandCodingError of its first failing
// write. Any type with `encode(ByteStreamEncoder&) const` qualifies.
class BinaryEncoder {
public:
    template <typename T> static QByteArray encode(const T& value)
    {
        ByteStreamEncoder encoder;
        value.encode(encoder);
        return encoder.data();
    }
};

} // namespace quillmar
