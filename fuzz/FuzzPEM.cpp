// RSA keys in PEM text, as other users' public keys arrive from the web service and the vault's
// private key is read back from its sealed form. An input is tried as both.

#include "core/Crypto/PEM.h"
#include "core/Crypto/RsaError.h"
#include "fuzz/FuzzSupport.h"

using namespace quillmar;

namespace {

void readPublicKey(const QString& text)
{
    const PEM::PublicKey key(text);
    try {
        const QByteArray der = PEM::toPKCS1DER(key);
        fuzz::require(!der.isEmpty() && PEM::toPKCS1DER(key) == der, "a public key gives one PKCS #1 form");
    } catch (const RsaError&) {
    }
    try {
        PEM::encrypt(key, QByteArray(32, 'k'));
    } catch (const RsaError&) {
    }
}

void readPrivateKey(const QString& text)
{
    std::optional<PEM::PrivateKey> key;
    try {
        key = PEM::privateKeyFromString(text);
    } catch (const RsaError&) {
        return;
    }
    try {
        // No promise on the bytes: a key whose parts disagree still signs, with a different
        // meaningless signature each time (OpenSSL blinds the private operation).
        fuzz::require(!PEM::sign(*key, "challenge").isEmpty(), "a signature has bytes");
    } catch (const RsaError&) {
    }
    try {
        PEM::decrypt(*key, Encrypted<QByteArray>(QByteArray(512, '\x01')));
    } catch (const RsaError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzz::text(data, size);
    readPublicKey(text);
    readPrivateKey(text);
    return 0;
}
