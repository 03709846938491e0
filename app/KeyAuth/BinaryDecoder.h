#pragma once

#include <QByteArray>

#include "app/KeyAuth/ByteStreamDecoder.h"

namespace quillmar {

// Runs one whole decoding of a `T` (any type with `static T decode(ByteStreamDecoder&)`); bytes left
// after the last field are ignored. Fails with a KeyCommandCodingError.
class BinaryDecoder {
public:
    template <typename T> static T decode(const QByteArray& bytes)
    {
        ByteStreamDecoder decoder(bytes);
        return T::decode(decoder);
    }
};

} // namespace quillmar
