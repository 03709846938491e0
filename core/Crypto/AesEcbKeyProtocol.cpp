#include "core/Crypto/AesEcbKeyProtocol.h"

#include <climits>

#include "core/Crypto/AesOpenSsl.h"
#include "core/Crypto/OpenSslKeyHandles.h"

namespace quillmar {

namespace {

using detail::failAes;

QByteArray run(const QByteArray& key, const QByteArray& input, AesEcbKeyProtocol::Padding padding, bool encrypting)
{
    const bool padded = padding == AesEcbKeyProtocol::Padding::PKCS7;
    const EVP_CIPHER* cipher = detail::aesCipher(detail::AesMode::Ecb, key.size());
    // Whole blocks are required except for padded encryption; a padded ciphertext is never empty.
    const bool wholeBlocks = input.size() % AesEcbKeyProtocol::BlockLength == 0;
    if (input.size() > INT_MAX - AesEcbKeyProtocol::BlockLength || ((!padded || !encrypting) && !wholeBlocks)
        || (padded && !encrypting && input.isEmpty())) {
        failAes(AesCipherErrorCode::InvalidInput);
    }
    openssl::CipherContext context(EVP_CIPHER_CTX_new());
    if (!context
        || EVP_CipherInit_ex2(context.get(), cipher, openssl::bytes(key), nullptr, encrypting ? 1 : 0, nullptr) != 1
        || EVP_CIPHER_CTX_set_padding(context.get(), padded ? 1 : 0) != 1) {
        failAes(AesCipherErrorCode::CipherFailed);
    }
    QByteArray output(input.size() + AesEcbKeyProtocol::BlockLength, Qt::Uninitialized);
    int written = 0;
    if (!input.isEmpty()
        && EVP_CipherUpdate(
               context.get(), openssl::bytes(output), &written, openssl::bytes(input), static_cast<int>(input.size()))
            != 1) {
        failAes(AesCipherErrorCode::CipherFailed);
    }
    int finalWritten = 0;
    if (EVP_CipherFinal_ex(context.get(), openssl::bytes(output) + written, &finalWritten) != 1) {
        OPENSSL_cleanse(output.data(), static_cast<size_t>(output.size()));
        failAes(encrypting ? AesCipherErrorCode::CipherFailed : AesCipherErrorCode::DecryptionFailed);
    }
    output.truncate(written + finalWritten);
    return output;
}

} // namespace

QByteArray AesEcbKeyProtocol::encrypt(const QByteArray& key, const QByteArray& plaintext, Padding padding)
{
    return run(key, plaintext, padding, true);
}

QByteArray AesEcbKeyProtocol::decrypt(const QByteArray& key, const QByteArray& ciphertext, Padding padding)
{
    return run(key, ciphertext, padding, false);
}

} // namespace quillmar
