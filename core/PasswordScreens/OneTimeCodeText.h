#pragma once

#include <optional>

#include <QString>

#include "core/Crypto/OneTimePassword.h"

namespace quillmar {

class Clock;
class CredOTPAuth;

// What the one-time-code row shows of a code: the digits in two groups, the countdown ring's share
// and colour, the seconds left and what a screen reader says. Pure, so the row only draws it.
class OneTimeCodeText {
public:
    enum class RingColor { green, orange, red };

    OneTimeCodeText() = delete;

    // The current code of the record at the clock's now; none when the record cannot make one (an
    // unusable address, an unsupported digit count, a period of 0): the row then stays blank.
    static std::optional<OneTimePassword> current(const CredOTPAuth& record, const Clock& clock);

    // The first half (rounded down) of the digits, "-", the rest: "123-456", "123-4567".
    static QString grouped(const QString& code);
    // Green at 11 s or more, orange from 6 to 10 s, red at 5 s or less.
    static RingColor ringColor(int timeRemaining);
    // The part of the circle still drawn, 0 to 1; 0 without a period.
    static double ringFraction(const OneTimePassword& code);
    // Two digits, zero-padded: "05".
    static QString seconds(int timeRemaining);
    // What a screen reader says of the row besides its name: the seconds left, never the code.
    static QString accessibleDescription(const OneTimePassword& code);
    static QString copiedDetail() { return QStringLiteral("One-time Password copied."); }
};

} // namespace quillmar
