#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "core/Crypto/SHA2.h"
#include "core/Crypto/SHA3.h"

namespace quillmar {

// One-shot digests of whole messages. None fails on any input.
class Digest {
public:
    static QByteArray md5(QByteArrayView message);
    static QByteArray sha1(QByteArrayView message);
    static QByteArray sha224(QByteArrayView message);
    static QByteArray sha256(QByteArrayView message);
    static QByteArray sha384(QByteArrayView message);
    static QByteArray sha512(QByteArrayView message);
    static QByteArray sha2(QByteArrayView message, SHA2::Variant variant);
    static QByteArray sha3(QByteArrayView message, SHA3::Variant variant);
};

} // namespace quillmar
