#include "core/Account/RecoveryKeyText.h"

#include <algorithm>

#include "core/Crypto/Bytes.h"

namespace quillmar {

namespace {

constexpr qsizetype KeyLength = 16;
constexpr qsizetype DigitsPerGroup = 4;
constexpr qsizetype BytesPerLine = 8;
const QString GroupSeparator = QStringLiteral("-");

} // namespace

QString prettyString(const RecoveryKey& key)
{
    return Bytes::hexadecimalString(key.rawValue(), DigitsPerGroup, GroupSeparator);
}

QString displayString(const RecoveryKey& key)
{
    const QByteArray& bytes = key.rawValue();
    return Bytes::hexadecimalString(bytes.first(std::min(bytes.size(), BytesPerLine)), DigitsPerGroup, GroupSeparator)
        + u'\n' + Bytes::hexadecimalString(bytes.mid(BytesPerLine), DigitsPerGroup, GroupSeparator);
}

std::optional<RecoveryKey> recoveryKeyFromCode(const QString& code)
{
    // Full-width forms (as an East Asian input method types them) become their ASCII letters and
    // digits, and a decimal digit of any other script becomes the ASCII digit of its value: skipped
    // as a separator instead, it would split its byte and could still leave 16 bytes of a wrong key.
    QString text;
    for (const char32_t character : code.normalized(QString::NormalizationForm_KC).toUcs4()) {
        const int digit = QChar::digitValue(character);
        if (digit >= 0 && digit <= 9 && QChar::category(character) == QChar::Number_DecimalDigit) {
            text += QChar(u'0' + digit);
        } else {
            text += QString::fromUcs4(&character, 1);
        }
    }
    text = text.trimmed();
    text.remove(u' ');
    text = text.toUpper();
    text.replace(u'O', u'0');
    text.replace(u'I', u'1');
    text.remove(u'-');
    text.replace(u'L', u'1');
    // Any other letter is a typing mistake, not a separator: skipping it would shift the digits
    // around it into a different key that still has the right length.
    const bool hasForeignLetter
        = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter() && !(c >= u'A' && c <= u'F'); });
    if (hasForeignLetter) {
        return std::nullopt;
    }
    const std::optional<QByteArray> bytes = Bytes::hexStringToData(text);
    if (!bytes || bytes->size() != KeyLength) {
        return std::nullopt;
    }
    return RecoveryKey(*bytes);
}

} // namespace quillmar
