// Hexadecimal text from people and peers: typed or pasted hex, and the challenge of a phone key's
// approval request. Hex written from bytes, in any of our forms, reads back to the same bytes.

#include "core/Crypto/Bytes.h"
#include "core/Networking/ChallengeCipher.h"
#include "fuzz/FuzzSupport.h"

using namespace quillmar;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzz::text(data, size);
    Bytes::fromHex(text);
    Bytes::hexStringToData(text);
    if (const auto challenge = ChallengeCipher::decodeHex(text)) {
        fuzz::require(ChallengeCipher::decodeHex(Bytes::toHexString(*challenge)) == challenge,
            "a challenge's hex reads back to the challenge");
    }

    const QByteArray bytes = fuzz::bytes(data, size);
    if (bytes.isEmpty()) {
        return 0;
    }
    const QString hex = Bytes::toHexString(bytes);
    fuzz::require(hex.size() == 2 * bytes.size(), "two digits per byte");
    fuzz::require(Bytes::fromHex(hex) == bytes, "hex reads back to the bytes");
    fuzz::require(Bytes::hexStringToData(hex) == bytes, "typed hex reads back to the bytes");
    fuzz::require(Bytes::hexStringToData(Bytes::hexadecimalString(bytes, 4, u"-")) == bytes,
        "grouped hex reads back to the bytes");
    fuzz::require(ChallengeCipher::decodeHex(hex.toUpper()) == bytes, "a challenge in upper case reads back");
    const QString bracketed = QStringLiteral("< ") + hex + QStringLiteral(" >");
    fuzz::require(ChallengeCipher::decodeHex(bracketed) == bytes, "a bracketed challenge reads back");
    return 0;
}
