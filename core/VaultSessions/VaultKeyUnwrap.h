#pragma once

#include <exception>

#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Crypto/AesKeys.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/Crypto/GCMObject.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/KeyDevices/SerialNumber.h"
#include "core/VaultSessions/DecryptedVaultKey.h"
#include "core/VaultWeb/VaultRequests.h"

namespace quillmar {

class VaultWebProtocol;

// The unwrap of a user's vault key with one credential: get-vault-key for this computer's lock and
// the credential's serial number, then the credential's AES key opens the KEK, the KEK opens the RSA
// private key and the private key decrypts the CEK. Nothing is kept; every intermediate secret is
// wiped when it is dropped.
class VaultKeyUnwrap {
public:
    // What the unwrap needs of one credential. `description` is how log lines name it.
    struct Credential {
        SerialNumber serialNumber;
        EncryptionKey encryptionKey;
        QString description;
    };

    // Throws `SetupError` (`unknownLock`, `unknownKey`), the crypto errors of the three opens, and
    // whatever the transport throws, each unchanged.
    // `kekOpened`, when given, is set once the credential has opened the KEK: from then on the
    // credential is proven good, whatever fails after.
    static QCoro::Task<DecryptedVaultKey> getVaultKey(VaultWebProtocol& web, UserId userId, QString email,
        LockId lockId, Credential credential, bool* kekOpened = nullptr);

    // Whether a failure of an unwrap says that the credential itself does not work: the service does
    // not know its key or this lock for it, or its key did not open the vault's keys. Everything else
    // (transport, the service's own trouble, rate limits, malformed answers) says nothing about the
    // credential and must not make anyone forget it.
    static bool disqualifiesCredential(const std::exception_ptr& failure);

    // The unwrap of an answer already in hand, for every caller that holds one: `key` (a key's
    // encryption key or a recovery key) opens the sealed KEK, then the KEK opens the private key and
    // the private key the CEK. Throws the first failing step's error.
    template <AESKeyProtocol K>
    static DecryptedVaultKey decryptVaultKey(const GetVaultKeyResponse& answer, const K& key)
    {
        return openWithKEK(answer, decrypt(key, answer.KEK));
    }

    // The private key and CEK that `kek` opens from the answer's vault key, with the private key's nonce.
    static DecryptedVaultKey openWithKEK(const GetVaultKeyResponse& answer, const KeyEncryptionKey& kek);
};

} // namespace quillmar
