#include "app/KeyAuth/ByteStreamDecoder.h"
#include "app/KeyAuth/ByteStreamEncoder.h"
#include "app/KeyAuth/KeyCommandCodingError.h"
#include "core/Crypto/Bytes.h"

namespace quillmar {

namespace {

constexpr qsizetype KeyLockIdSize = 6;
const QString NotEnoughData = QStringLiteral("Not enough data");

} // namespace

void ByteStreamEncoder::writeText(const QString& text)
{
    if (!text.isValidUtf16()) {
        throw KeyCommandCodingError(
            KeyCommandCodingErrorKind::invalidValue, QStringLiteral("String"), QStringLiteral("String should be utf8"));
    }
    m_data.append(text.toUtf8());
    m_data.append('\0');
}

void ByteStreamEncoder::writeKeyLockId(const KeyLockId& keyLockId)
{
    const std::optional<QByteArray> lock = Bytes::hexStringToData(keyLockId.lockId);
    if (!lock) {
        throw KeyCommandCodingError(KeyCommandCodingErrorKind::invalidValue, keyLockId.lockId,
            QStringLiteral("Wrong Lock Id ") + keyLockId.lockId);
    }
    const std::optional<QByteArray> serial = Bytes::hexStringToData(keyLockId.serialNumber);
    if (!serial) {
        throw KeyCommandCodingError(KeyCommandCodingErrorKind::invalidValue, keyLockId.serialNumber,
            QStringLiteral("Wrong Serial Number ") + keyLockId.serialNumber);
    }
    m_data.append(*lock);
    m_data.append(*serial);
}

quint8 ByteStreamDecoder::readByte()
{
    if (m_data.isEmpty()) {
        throw KeyCommandCodingError(KeyCommandCodingErrorKind::valueNotFound, QStringLiteral("UInt8"), NotEnoughData);
    }
    const auto byte = quint8(m_data.front());
    m_data.remove(0, 1);
    return byte;
}

bool ByteStreamDecoder::readBool()
{
    if (m_data.isEmpty()) {
        throw KeyCommandCodingError(KeyCommandCodingErrorKind::valueNotFound, QStringLiteral("Bool"), NotEnoughData);
    }
    return readByte() == 0x01;
}

QString ByteStreamDecoder::readText()
{
    const qsizetype end = m_data.indexOf('\0');
    if (end < 0) {
        throw KeyCommandCodingError(
            KeyCommandCodingErrorKind::dataCorrupted, QString(), QStringLiteral("Nil termination not found"));
    }
    QString text = QString::fromUtf8(m_data.first(end));
    m_data.remove(0, end + 1);
    return text;
}

QByteArray ByteStreamDecoder::peekBytes(qsizetype count) const
{
    if (m_data.size() < count) {
        throw KeyCommandCodingError(
            KeyCommandCodingErrorKind::valueNotFound, QStringLiteral("Data"), QStringLiteral("Out of index"));
    }
    return m_data.first(count);
}

KeyLockId ByteStreamDecoder::readKeyLockId()
{
    // A peeked block is always six bytes, so fromData cannot refuse it; the checks keep the reader
    // honest should the size ever change.
    const QByteArray block = peekBytes(KeyLockIdSize);
    const std::optional<KeyLockId> id = KeyLockId::fromData(block);
    if (!id) {
        throw KeyCommandCodingError(
            KeyCommandCodingErrorKind::dataCorrupted, QString(), QStringLiteral("Decoding KeyLockId failed"));
    }
    skipBytes(KeyLockIdSize);
    return *id;
}

QList<KeyLockId> ByteStreamDecoder::readKeyLockIds()
{
    QList<KeyLockId> ids;
    while (!m_data.isEmpty()) {
        ids.append(readKeyLockId());
    }
    return ids;
}

} // namespace quillmar
