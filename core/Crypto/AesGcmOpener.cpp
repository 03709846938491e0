#include "core/Crypto/AesGcmOpener.h"

#include "core/Crypto/AesCipher.h"
#include "core/Crypto/AesOpenSsl.h"
#include "core/Crypto/Bytes.h"

namespace quillmar {

namespace {

void wipeGcmPlaintext(QByteArray& buffer)
{
    if (!buffer.isEmpty()) {
        Bytes::wipe(buffer.data(), buffer.size());
    }
}

} // namespace

AesGcmOpener::AesGcmOpener()
    : m_gcm(std::make_unique<detail::GcmContext>())
{
}

AesGcmOpener::~AesGcmOpener()
{
    wipeGcmPlaintext(m_plaintext);
}

QByteArrayView AesGcmOpener::open(
    QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed, QByteArrayView additionalData)
{
    if (sealed.size() < AesCipher::TagLength) {
        detail::failAes(AesCipherErrorCode::InvalidInput);
    }
    const qsizetype length = sealed.size() - AesCipher::TagLength;
    if (length > m_plaintext.size()) {
        // A larger buffer is a new allocation: the old one is not left behind with a plaintext in it.
        wipeGcmPlaintext(m_plaintext);
        m_plaintext = QByteArray(length, Qt::Uninitialized);
    }
    detail::openGcm(*m_gcm, key, nonce, sealed, additionalData, m_plaintext.data());
    return QByteArrayView(m_plaintext.constData(), length);
}

} // namespace quillmar
