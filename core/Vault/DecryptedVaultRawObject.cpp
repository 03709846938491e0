#include "core/Vault/DecryptedVaultRawObject.h"

#include <cstring>

#include <QJsonDocument>
#include <QStringDecoder>
#include <QSysInfo>

#include "core/Crypto/Bytes.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

namespace {

// The encoding of JSON text from its byte-order mark or, without one, from where its first
// characters (always ASCII in JSON) have zero bytes.
QStringConverter::Encoding payloadEncoding(QByteArrayView bytes)
{
    if (const auto fromMark = QStringConverter::encodingForData(bytes)) {
        return *fromMark;
    }
    if (bytes.size() >= 4) {
        const bool z0 = bytes[0] == 0, z1 = bytes[1] == 0, z2 = bytes[2] == 0, z3 = bytes[3] == 0;
        if (z0 && z1 && z2 && !z3) {
            return QStringConverter::Utf32BE;
        }
        if (!z0 && z1 && z2 && z3) {
            return QStringConverter::Utf32LE;
        }
    }
    if (bytes.size() >= 2) {
        if (bytes[0] == 0 && bytes[1] != 0) {
            return QStringConverter::Utf16BE;
        }
        if (bytes[0] != 0 && bytes[1] == 0) {
            return QStringConverter::Utf16LE;
        }
    }
    return QStringConverter::Utf8;
}

// `bytes` read in place as UTF-16 text, when they are UTF-16 in this machine's byte order and
// suitably aligned; the stock decoder would copy them unchanged into a string first.
std::optional<QStringView> nativeUtf16(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    constexpr QStringConverter::Encoding native
        = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
    if (encoding != native || reinterpret_cast<quintptr>(bytes.constData()) % alignof(char16_t) != 0) {
        return std::nullopt;
    }
    return QStringView(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

// `text` as UTF-8 in `buffer`, as QString::toUtf8 writes it (an unpaired surrogate becomes '?'); the
// result reads the buffer in place. A buffer too small is wiped before a larger one replaces it.
QByteArray encodedUtf8(QStringView text, QByteArray& buffer)
{
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const qsizetype room = encoder.requiredSpace(text.size());
    if (buffer.size() < room) {
        if (!buffer.isEmpty()) {
            Bytes::wipe(buffer.data(), buffer.size());
        }
        buffer = QByteArray(room, Qt::Uninitialized);
    }
    const char* end = encoder.appendToBuffer(buffer.data(), text);
    return QByteArray::fromRawData(buffer.constData(), end - buffer.constData());
}

} // namespace

DecryptedVaultRawObject::DecryptedVaultRawObject(QJsonObject dictionary)
    : VaultPayloadRecord(std::move(dictionary))
{
}

DecryptedVaultRawObject::DecryptedVaultRawObject(const QString& username, const QString& password,
    const QList<VaultUsage>& usages, const QList<VaultMeta>& meta, const QList<RawVaultUser>& users,
    const std::optional<VaultObjectId>& credId, const std::optional<UserId>& userId)
{
    setType(VaultType::credBase);
    setUsername(username);
    setPassword(password);
    setUsages(usages);
    setMeta(meta);
    setUsers(users);
    if (credId) {
        setCredId(credId);
    }
    if (userId) {
        setUserId(userId);
    }
}

std::optional<DecryptedVaultRawObject> DecryptedVaultRawObject::fromPlaintext(QByteArrayView plaintext)
{
    QByteArray textBuffer;
    return fromPlaintext(plaintext, textBuffer);
}

std::optional<DecryptedVaultRawObject> DecryptedVaultRawObject::fromPlaintext(
    QByteArrayView plaintext, QByteArray& textBuffer)
{
    // Qt's JSON reader takes UTF-8 only, so every other encoding is converted once, straight to it.
    // The reader copies what it keeps, so it reads the opened bytes or the buffer where they lie.
    QByteArray utf8;
    const QStringConverter::Encoding encoding = payloadEncoding(plaintext);
    if (encoding == QStringConverter::Utf8 && !plaintext.startsWith("\xEF\xBB\xBF")) {
        // Other clients' payloads are UTF-8 already: parsed as they are, without a round trip.
        utf8 = QByteArray::fromRawData(plaintext.data(), plaintext.size());
    } else if (const std::optional<QStringView> units = nativeUtf16(plaintext, encoding)) {
        // This client's own form: the bytes are already the UTF-16 text. A byte-order mark goes along
        // as U+FEFF, which the reader skips; an odd last byte is no character and drops out.
        utf8 = encodedUtf8(*units, textBuffer);
    } else {
        QStringDecoder decoder(encoding, QStringDecoder::Flag::ConvertInitialBom);
        const QString text = decoder.decode(plaintext);
        if (decoder.hasError()) {
            return std::nullopt;
        }
        utf8 = encodedUtf8(text, textBuffer);
    }
    // U+FEFF is EF BB BF in UTF-8. Nearly every payload has no EF byte at all, and one memchr over it
    // is far cheaper than looking for the three-byte mark.
    if (std::memchr(utf8.constData(), 0xEF, size_t(utf8.size()))) {
        utf8 = json::escapingByteOrderMarks(utf8);
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return DecryptedVaultRawObject(document.object());
}

QByteArray DecryptedVaultRawObject::plaintext() const
{
    const QString text = QString::fromUtf8(QJsonDocument(m_storage.rawDictionary()).toJson(QJsonDocument::Compact));
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

} // namespace quillmar
