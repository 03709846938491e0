#include "core/PasswordScreens/OneTimeCodeText.h"

#include <exception>

#include <QStringList>

#include "core/Vault/CredOTPAuth.h"

namespace quillmar {

std::optional<OneTimePassword> OneTimeCodeText::current(const CredOTPAuth& record, const Clock& clock)
{
    try {
        return record.generateOTP(clock);
    } catch (const std::exception&) {
        // A code that cannot be made is shown as no code; the next tick tries again.
        return std::nullopt;
    }
}

QString OneTimeCodeText::grouped(const QString& code)
{
    const qsizetype half = code.size() / 2;
    return code.left(half) + QLatin1Char('-') + code.mid(half);
}

OneTimeCodeText::RingColor OneTimeCodeText::ringColor(int timeRemaining)
{
    if (timeRemaining >= 11) {
        return RingColor::green;
    }
    if (timeRemaining >= 6) {
        return RingColor::orange;
    }
    return RingColor::red;
}

double OneTimeCodeText::ringFraction(const OneTimePassword& code)
{
    if (code.interval <= 0) {
        return 0;
    }
    return double(code.timeRemaining) / double(code.interval);
}

QString OneTimeCodeText::seconds(int timeRemaining)
{
    return QString::asprintf("%02d", timeRemaining);
}

QString OneTimeCodeText::accessibleDescription(const OneTimePassword& code)
{
    // The code is a secret: a screen reader never reads it out (the button copies it).
    return QStringLiteral("%1 seconds left").arg(code.timeRemaining);
}

} // namespace quillmar
