#pragma once

#include <memory>

#include <QByteArray>
#include <QByteArrayView>

namespace quillmar {

namespace detail {
struct GcmContext;
}

// Opens AES-GCM seals one after another, as `AesCipher::openGcm` does and with its errors, for bulk
// work such as opening a whole vault: one OpenSSL context serves every seal (and keeps the key's
// schedule while the same key comes again), and each plaintext is written into one buffer that the
// next open reuses, so that an item costs neither a context set-up nor fresh memory for a plaintext
// that is thrown away at once. The buffer and the last key are overwritten with zeros when the opener
// ends (the buffer also before it is replaced by a larger one); the context's key schedule is
// cleansed when it is freed. Used by one thread at a time.
class AesGcmOpener {
public:
    AesGcmOpener();
    ~AesGcmOpener();
    AesGcmOpener(const AesGcmOpener&) = delete;
    AesGcmOpener& operator=(const AesGcmOpener&) = delete;

    // The plaintext of `sealed` (ciphertext followed by the 16-byte tag). The view stays valid until
    // the next `open` or the opener's end.
    QByteArrayView open(QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed, QByteArrayView additionalData);

private:
    std::unique_ptr<detail::GcmContext> m_gcm;
    QByteArray m_plaintext;
};

} // namespace quillmar
