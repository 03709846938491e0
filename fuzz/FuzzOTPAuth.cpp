// One-time-password texts as vault items keep them: "otpauth://" addresses and bare base-32
// secrets, often pasted from elsewhere. Whatever parses also generates a code of its digit count,
// and base 32 written by the generator's own library reads back to the same bytes.

#include <cstdlib>

#include <liboath/oath.h>

#include "core/Crypto/OTPAuth.h"
#include "core/Crypto/OTPError.h"
#include "fuzz/FuzzSupport.h"

using namespace quillmar;

namespace {

void checkBase32RoundTrip(const QByteArray& bytes)
{
    char* encoded = nullptr;
    size_t length = 0;
    if (bytes.isEmpty() || oath_base32_encode(bytes.constData(), size_t(bytes.size()), &encoded, &length) != OATH_OK) {
        return;
    }
    const QString text = QString::fromLatin1(encoded, qsizetype(length));
    std::free(encoded);
    fuzz::require(OTPAuth::base32Decode(text) == bytes, "base 32 of bytes reads back to the bytes");
    fuzz::require(OTPAuth::base32Decode(text.toLower()) == bytes, "lower-case base 32 reads back to the bytes");
}

void readOTPText(const QString& text)
{
    OTPAuth::base32Decode(text);
    std::optional<OTPParams> params;
    try {
        params = OTPAuth::parseOTPURI(text);
    } catch (const OTPError&) {
        return;
    }
    try {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        const OneTimePassword code = OTPAuth::generateOTP(*params, now);
        fuzz::require(code.code.size() == params->digits, "a code has the parameters' digit count");
    } catch (const OTPError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    readOTPText(fuzz::text(data, size));
    checkBase32RoundTrip(fuzz::bytes(data, size));
    return 0;
}
