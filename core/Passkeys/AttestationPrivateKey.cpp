#include "core/Passkeys/AttestationPrivateKey.h"

#include <cstdio>
#include <memory>

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "core/Crypto/CryptoError.h"
#include "core/Crypto/OpenSslKeyHandles.h"
#include "core/Passkeys/AuthenticatorData.h"

namespace quillmar {

namespace attestationkey {

struct Free {
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(ECDSA_SIG* p) const { ECDSA_SIG_free(p); }
};

// The signing trace goes to standard output, for whoever runs the program from a terminal, and never
// to the stored log: the signed base holds the credential's id and its relying party's hash.
void trace(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// An encrypted PEM is refused rather than asking anyone for its pass phrase.
int noPassphrase(char*, int, int, void*)
{
    return -1;
}

[[noreturn]] void failPem()
{
    openssl::discardErrors();
    throw AttestationPrivateKeyError(AttestationPrivateKeyErrorCode::invalidPrivateKeyPem);
}

// The DER of the P-256 private key in `pem`.
QByteArray p256PrivateKeyDer(const QString& pem)
{
    const QByteArray text = pem.toUtf8();
    const std::unique_ptr<BIO, Free> input(BIO_new_mem_buf(text.constData(), int(text.size())));
    const openssl::PKey key(input ? PEM_read_bio_PrivateKey(input.get(), nullptr, noPassphrase, nullptr) : nullptr);
    char group[64] = {};
    size_t groupLength = 0;
    if (!key || EVP_PKEY_is_a(key.get(), "EC") != 1
        || EVP_PKEY_get_utf8_string_param(key.get(), OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &groupLength) != 1
        || qstrcmp(group, SN_X9_62_prime256v1) != 0) {
        failPem();
    }
    const int length = i2d_PrivateKey(key.get(), nullptr);
    QByteArray der(qMax(length, 0), Qt::Uninitialized);
    unsigned char* cursor = openssl::bytes(der);
    if (length <= 0 || i2d_PrivateKey(key.get(), &cursor) != length) {
        failPem();
    }
    return der;
}

} // namespace attestationkey

AttestationPrivateKey::AttestationPrivateKey(const QString& privateKeyPem)
    : m_keyPair(COSEAlgorithmIdentifier::es256, attestationkey::p256PrivateKeyDer(privateKeyPem))
{
}

QByteArray AttestationPrivateKey::sign(const QByteArray& data) const
{
    return m_keyPair.sign(data);
}

QByteArray AttestationPrivateKey::getAttestationStatementSignature(
    const AuthenticatorData& authenticatorData, const QString& clientDataHash)
{
    // A character outside Latin-1 becomes "?", which is outside the alphabet too.
    const auto hash
        = QByteArray::fromBase64Encoding(clientDataHash.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!hash) {
        throw CryptoError(CryptoErrorCode::InvalidParameter, QStringLiteral("The client-data hash is not Base64."));
    }
    m_sigBase = QByteArray(authenticatorData.rawData() + *hash);
    attestationkey::trace(QStringLiteral("!!!sigBase ") + QString::fromLatin1(m_sigBase->toBase64()));
    return sign(*m_sigBase);
}

bool AttestationPrivateKey::verifySignature(const QByteArray& signature) const
{
    if (!m_sigBase) {
        attestationkey::trace(QStringLiteral("No sigBase found during verification"));
        return false;
    }
    const QByteArray publicKey = m_keyPair.publicKey();
    attestationkey::trace(
        QStringLiteral("Attestation derived public key: ") + QString::fromLatin1(publicKey.toBase64()) + u' ');

    const unsigned char* cursor = openssl::bytes(signature);
    const std::unique_ptr<ECDSA_SIG, attestationkey::Free> parsed(
        d2i_ECDSA_SIG(nullptr, &cursor, long(signature.size())));
    if (!parsed || cursor != openssl::bytes(signature) + signature.size()) {
        openssl::discardErrors();
        throw CryptoError(
            CryptoErrorCode::InvalidParameter, QStringLiteral("The signature is not a DER ECDSA signature."));
    }
    const unsigned char* keyCursor = openssl::bytes(publicKey);
    const openssl::PKey key(d2i_PUBKEY(nullptr, &keyCursor, long(publicKey.size())));
    const openssl::DigestContext context(EVP_MD_CTX_new());
    if (!key || !context
        || EVP_DigestVerifyInit_ex(context.get(), nullptr, "SHA256", nullptr, nullptr, key.get(), nullptr) != 1) {
        throw CryptoError::fromOpenSsl(CryptoErrorCode::LibraryFailure, QStringLiteral("Verifying an attestation"));
    }
    const bool valid = EVP_DigestVerify(context.get(), openssl::bytes(signature), size_t(signature.size()),
                           openssl::bytes(*m_sigBase), size_t(m_sigBase->size()))
        == 1;
    openssl::discardErrors();
    return valid;
}

} // namespace quillmar
