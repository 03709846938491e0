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
    QString text = code.trimmed();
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
