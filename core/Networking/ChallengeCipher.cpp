#include "core/Networking/ChallengeCipher.h"

#include "core/Crypto/AesCipherError.h"
#include "core/Crypto/AesEcbKeyProtocol.h"
#include "core/Crypto/EncryptionKey.h"

namespace quillmar::ChallengeCipher {

std::optional<QByteArray> decodeHex(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    const auto trimmed = [](QChar c) { return c == u'<' || c == u'>' || c.isSpace(); };
    while (first < last && trimmed(text[first])) {
        ++first;
    }
    while (last > first && trimmed(text[last - 1])) {
        --last;
    }
    QString digits = text.mid(first, last - first);
    digits.remove(u' ');
    if (digits.size() % 2 != 0) {
        return std::nullopt;
    }
    for (const QChar c : std::as_const(digits)) {
        // Only ASCII digits: other scripts' digits would not survive the Latin-1 conversion below.
        if (!QStringView(u"0123456789abcdefABCDEF").contains(c)) {
            return std::nullopt;
        }
    }
    return QByteArray::fromHex(digits.toLatin1());
}

std::optional<QString> encrypt(const QString& challengeValue, const EncryptionKey& key)
{
    const std::optional<QByteArray> plain = decodeHex(challengeValue);
    if (!plain) {
        return std::nullopt;
    }
    try {
        const QByteArray cipher = AesEcbKeyProtocol::encrypt(key.rawValue(), *plain, AesEcbKeyProtocol::Padding::None);
        return QString::fromLatin1(cipher.toHex().toUpper());
    } catch (const AesCipherError&) {
        return std::nullopt;
    }
}

} // namespace quillmar::ChallengeCipher
