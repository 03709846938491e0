#pragma once

#include <memory>

#include <QByteArray>

namespace quillmar::test {

// What a browser extension does with its keys, written on OpenSSL alone so that it checks our crypto
// instead of repeating it: a P-256 key pair, ECDH, and AES-256-GCM with the tag after the ciphertext.
// Every failure throws std::runtime_error.
class BrowserCrypto {
public:
    // A fresh P-256 key pair.
    BrowserCrypto();
    ~BrowserCrypto();
    BrowserCrypto(const BrowserCrypto&) = delete;
    BrowserCrypto& operator=(const BrowserCrypto&) = delete;

    // The uncompressed point, 65 bytes starting 0x04.
    QByteArray publicKey() const;
    // The X coordinate of the shared point with the peer's uncompressed point (which must be on P-256).
    QByteArray sharedSecret(const QByteArray& peerPublicKey) const;

    static QByteArray randomBytes(int count);
    // Ciphertext followed by the 16-byte tag.
    static QByteArray seal(const QByteArray& key, const QByteArray& nonce, const QByteArray& plaintext);
    static QByteArray open(const QByteArray& key, const QByteArray& nonce, const QByteArray& sealed,
        const QByteArray& additionalData = {});

private:
    struct Key;
    std::unique_ptr<Key> m_key;
};

} // namespace quillmar::test
