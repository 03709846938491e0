#include "core/VaultSessions/DecryptedVaultKey.h"

#include "core/Crypto/Bytes.h"

namespace quillmar {

namespace decryptedvaultkey {

// Zeroes the buffer only when no other value shares it: a copy still in use keeps its key, and the
// last holder to go wipes it.
void wipeIfLastHolder(const QByteArray& bytes) noexcept
{
    if (!bytes.isEmpty() && bytes.isDetached()) {
        Bytes::wipe(const_cast<char*>(bytes.constData()), bytes.size());
    }
}

} // namespace decryptedvaultkey

DecryptedVaultKey::DecryptedVaultKey(
    KeyEncryptionKey kek, ContentEncryptionKey cek, PEM::PrivateKey privateKey, Nonce nonce)
    : m_kek(std::move(kek))
    , m_cek(std::move(cek))
    , m_privateKey(std::move(privateKey))
    , m_nonce(std::move(nonce))
{
}

DecryptedVaultKey& DecryptedVaultKey::operator=(const DecryptedVaultKey& other)
{
    if (this != &other) {
        wipe();
        m_kek = other.m_kek;
        m_cek = other.m_cek;
        m_privateKey = other.m_privateKey;
        m_nonce = other.m_nonce;
    }
    return *this;
}

DecryptedVaultKey& DecryptedVaultKey::operator=(DecryptedVaultKey&& other) noexcept
{
    if (this != &other) {
        wipe();
        m_kek = std::move(other.m_kek);
        m_cek = std::move(other.m_cek);
        m_privateKey = std::move(other.m_privateKey);
        m_nonce = std::move(other.m_nonce);
    }
    return *this;
}

DecryptedVaultKey::~DecryptedVaultKey()
{
    wipe();
}

void DecryptedVaultKey::wipe() noexcept
{
    decryptedvaultkey::wipeIfLastHolder(m_kek.rawValue());
    decryptedvaultkey::wipeIfLastHolder(m_cek.rawValue());
    decryptedvaultkey::wipeIfLastHolder(m_privateKey.rawValue());
}

} // namespace quillmar
