#include "core/VaultSessions/DecryptedVaultKey.h"

#include "core/Crypto/Bytes.h"

namespace quillmar {

namespace decryptedvaultkey {

// Zeroes the buffer only when no other value shares it: a byte array copied out of the key and still
// in use keeps its bytes.
void wipeIfLastHolder(const QByteArray& bytes) noexcept
{
    if (!bytes.isEmpty() && bytes.isDetached()) {
        Bytes::wipe(const_cast<char*>(bytes.constData()), bytes.size());
    }
}

} // namespace decryptedvaultkey

DecryptedVaultKey::DecryptedVaultKey(
    KeyEncryptionKey kek, ContentEncryptionKey cek, PEM::PrivateKey privateKey, Nonce nonce)
    : m_secrets(
        std::make_shared<const Secrets>(std::move(kek), std::move(cek), std::move(privateKey), std::move(nonce)))
{
}

DecryptedVaultKey::Secrets::Secrets(
    KeyEncryptionKey openedKek, ContentEncryptionKey openedCek, PEM::PrivateKey openedPrivateKey, Nonce sealingNonce)
    : kek(std::move(openedKek))
    , cek(std::move(openedCek))
    , privateKey(std::move(openedPrivateKey))
    , nonce(std::move(sealingNonce))
{
}

DecryptedVaultKey::Secrets::~Secrets()
{
    decryptedvaultkey::wipeIfLastHolder(kek.rawValue());
    decryptedvaultkey::wipeIfLastHolder(cek.rawValue());
    decryptedvaultkey::wipeIfLastHolder(privateKey.rawValue());
}

} // namespace quillmar
