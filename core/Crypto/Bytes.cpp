#include "core/Crypto/Bytes.h"

#include <openssl/crypto.h>

#include <QJsonDocument>

#include "core/Crypto/Digest.h"

namespace quillmar::Bytes {

namespace {

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

enum class NonDigit { Reject, Skip };

// Reads runs of one or two hex digits as bytes; a lone digit is a byte of its own value. A character
// that is no digit either ends the current run or makes the whole text unreadable.
std::optional<QByteArray> readHexDigits(QStringView text, NonDigit nonDigit)
{
    QByteArray result;
    result.reserve((text.size() + 1) / 2);
    int high = -1;
    const auto keepLoneDigit = [&] {
        if (high >= 0) {
            result.append(char(high));
            high = -1;
        }
    };
    for (const QChar c : text) {
        const int value = hexDigitValue(c);
        if (value < 0) {
            if (nonDigit == NonDigit::Reject) {
                return std::nullopt;
            }
            keepLoneDigit();
        } else if (high < 0) {
            high = value;
        } else {
            result.append(char(high << 4 | value));
            high = -1;
        }
    }
    keepLoneDigit();
    return result;
}

template <typename Word> QList<Word> toWords(QByteArrayView bytes)
{
    constexpr qsizetype width = sizeof(Word);
    QList<Word> words;
    words.reserve((bytes.size() + width - 1) / width);
    for (qsizetype start = 0; start < bytes.size(); start += width) {
        Word word = 0;
        for (qsizetype k = 0; k < width && start + k < bytes.size(); ++k) {
            word |= Word(static_cast<unsigned char>(bytes[start + k])) << (8 * k);
        }
        words.append(word);
    }
    return words;
}

} // namespace

QByteArray fromHex(QStringView hex)
{
    if (hex.startsWith(u"0x")) {
        hex = hex.sliced(2);
    }
    return readHexDigits(hex, NonDigit::Reject).value_or(QByteArray());
}

QString toHexString(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex());
}

void wipe(void* data, qsizetype size)
{
    if (size > 0) {
        OPENSSL_cleanse(data, static_cast<size_t>(size));
    }
}

bool constantTimeEquals(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

QString hexadecimalString(QByteArrayView bytes, qsizetype groupLength, QStringView separator)
{
    const QString digits = hexadecimal(bytes);
    if (groupLength < 1) {
        return digits;
    }
    QStringList groups;
    for (const QStringView group : batched(QStringView(digits), groupLength)) {
        groups.append(group.toString());
    }
    return groups.join(separator);
}

QString hexadecimal(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex()).toUpper();
}

QString sha1Hexadecimal(QByteArrayView bytes)
{
    return hexadecimal(Digest::sha1(bytes));
}

std::optional<QString> prettyJson(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || document.isNull()) {
        return std::nullopt;
    }
    return QString::fromUtf8(document.toJson(QJsonDocument::Indented));
}

std::optional<QByteArray> hexStringToData(QStringView text)
{
    std::optional<QByteArray> bytes = readHexDigits(text, NonDigit::Skip);
    if (bytes->isEmpty()) {
        return std::nullopt;
    }
    return bytes;
}

QList<QByteArray> chunks(QByteArrayView bytes, qsizetype size)
{
    QList<QByteArray> result;
    for (const QByteArrayView piece : batched(bytes, size)) {
        result.append(piece.toByteArray());
    }
    return result;
}

QList<std::uint32_t> toUInt32Array(QByteArrayView bytes)
{
    return toWords<std::uint32_t>(bytes);
}

QList<std::uint64_t> toUInt64Array(QByteArrayView bytes)
{
    return toWords<std::uint64_t>(bytes);
}

std::uint32_t bigEndianWord(QByteArrayView bytes, qsizetype fromIndex)
{
    if (fromIndex < 0 || fromIndex >= bytes.size()) {
        return 0;
    }
    // Reading by the bytes that remain, not by the total count, keeps a short tail inside the buffer.
    const qsizetype available = std::min<qsizetype>(4, bytes.size() - fromIndex);
    std::uint32_t word = 0;
    for (qsizetype k = 0; k < available; ++k) {
        word |= std::uint32_t(std::uint8_t(bytes[fromIndex + k])) << (24 - 8 * k);
    }
    return word;
}

QByteArray xorBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype length = std::min(a.size(), b.size());
    QByteArray result(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i) {
        result[i] = char(a[i] ^ b[i]);
    }
    return result;
}

void bitPadding(QByteArray& data, qsizetype blockSize, qsizetype allowance)
{
    const qsizetype r = data.size() % blockSize;
    const qsizetype t = blockSize - allowance;
    data.append(char(0x80));
    const qsizetype zeros = r < t ? t - r - 1 : blockSize + t - r - 1;
    data.append(zeros, '\0');
}

} // namespace quillmar::Bytes
