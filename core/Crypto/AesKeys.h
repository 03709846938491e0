#pragma once

#include <concepts>

#include <QByteArray>

#include "core/Crypto/Encryptable.h"
#include "core/Crypto/SecureRandom.h"
#include "core/Foundation/TypesafeWrapper.h"

namespace quillmar {

// Tags whose byte wrappers are AES keys. Only these make a wrapper usable as a key, so a nonce or a
// salt can never be passed where a key is expected.
template <typename Tag> inline constexpr bool isAESKeyWrapperTag = false;
template <> inline constexpr bool isAESKeyWrapperTag<AESKeyWrapper> = true;
template <> inline constexpr bool isAESKeyWrapperTag<CEKWrapper> = true;
template <> inline constexpr bool isAESKeyWrapperTag<KEKWrapper> = true;
template <> inline constexpr bool isAESKeyWrapperTag<RecoveryKeyWrapper> = true;

using AESKey = TypesafeWrapper<QByteArray, AESKeyWrapper>; // a vault item's own key
using ContentEncryptionKey = TypesafeWrapper<QByteArray, CEKWrapper>;
using KeyEncryptionKey = TypesafeWrapper<QByteArray, KEKWrapper>;
using RecoveryKey = TypesafeWrapper<QByteArray, RecoveryKeyWrapper>;
using Nonce = TypesafeWrapper<QByteArray, NonceWrapper>;
using Salt = TypesafeWrapper<QByteArray, SaltWrapper>;

template <BytesWrapper Key>
requires isAESKeyWrapperTag<typename Key::TagType>
const QByteArray& aesKeyBytes(const Key& key)
{
    return key.rawValue();
}

// An AES key: a tagged key wrapper, or a record (device and browser keys) that offers its key bytes
// through an `aesKeyBytes` overload. The AES variant always follows the key's length.
template <typename T>
concept AESKeyProtocol = requires(const T& key)
{
    {
        aesKeyBytes(key)
        } -> std::same_as<const QByteArray&>;
};

inline constexpr qsizetype NonceLength = 16;
inline constexpr qsizetype VaultKeyLength = 32; // item keys, the CEK and the KEK: AES-256
inline constexpr qsizetype SaltLength = 16;

// Fresh values from the secure generator; a failure of the generator throws `CryptoError`.
inline Nonce makeNonce(qsizetype count = NonceLength)
{
    return Nonce(SecureRandom::randomBytes(count));
}

inline Salt makeSalt()
{
    return Salt(SecureRandom::randomBytes(SaltLength));
}

// A fresh 32-byte key for an item, a vault's CEK or KEK.
template <BytesWrapper Key>
requires isAESKeyWrapperTag<typename Key::TagType> Key makeAESKey()
{
    return Key(SecureRandom::randomBytes(VaultKeyLength));
}

} // namespace quillmar
