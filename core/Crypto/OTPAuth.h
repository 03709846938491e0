#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/Crypto/OTPParams.h"
#include "core/Crypto/OneTimePassword.h"

namespace quillmar {

class Clock;

// Reads the text a vault item keeps for its one-time password ("otpauth://totp/..." or a bare
// base-32 secret) and computes its current code (TOTP, RFC 6238). Stateless and callable from any
// thread; the vault item's one-time-password usage calls these with its stored text.
class OTPAuth {
public:
    // Throws `OTPError`; the first failing step decides which.
    static OTPParams parseOTPURI(const QString& text);

    // The code at the clock's current time. Throws the parse error unchanged, `InvalidOTPParams`
    // for a digit count other than 6 to 8 and `FailedToGenerateOTP` when the generator fails.
    static OneTimePassword generateOTP(const QString& text, const Clock& clock);
    static OneTimePassword generateOTP(const QString& text);
    static OneTimePassword generateOTP(const OTPParams& params, const QDateTime& now);

    // The bytes of a base-32 text (either letter case), or nothing when it is not base 32.
    static std::optional<QByteArray> base32Decode(const QString& text);
};

} // namespace quillmar
