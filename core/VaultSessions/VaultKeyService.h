#pragma once

#include <functional>
#include <memory>

#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Account/LoginResponse.h"
#include "core/Crypto/AesKeys.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/Crypto/GCMObject.h"
#include "core/Crypto/PEM.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/CancellationToken.h"
#include "core/KeyDevices/CachedKeyData.h"
#include "core/KeyDevices/ManufacturerData.h"
#include "core/KeyDevices/SerialNumber.h"
#include "core/VaultSessions/DecryptedVaultKey.h"
#include "core/VaultSessions/VaultKeyUnwrap.h"
#include "core/VaultWeb/VaultRequests.h"

namespace quillmar {

class CachedKeyStore;
class Clock;
class Key;
class LocalLockId;
class SetupWebClient;
class User;
class VaultWebProtocol;

// The one place where a user's vault key is fetched from the web service, unwrapped and sealed again
// for a new key: key devices, and this computer itself (the computer key: a serial number from the
// service, a pairing key agreed for it, registered under the computer's name with the phone-key
// firmware version). It holds no state: every operation is one sequence of requests and crypto
// steps, and cached key data is written only once the pairing request has succeeded. Failures are
// passed on unchanged unless an operation says otherwise; none of them carries key material.
class VaultKeyService {
public:
    // Makes a vault's RSA key pair; runs on a worker thread.
    using KeyPairMaker = std::function<PEM::KeyPair()>;

    VaultKeyService(std::shared_ptr<VaultWebProtocol> vaultWeb, std::shared_ptr<SetupWebClient> setupWeb,
        std::shared_ptr<CachedKeyStore> cachedKeys, std::shared_ptr<LocalLockId> localLockId, Clock& clock,
        KeyPairMaker makeKeyPair = &PEM::generateKeyPair);
    virtual ~VaultKeyService();

    // Shows that `cachedKeyData` still opens the vault for `lockId`: registers a vault session, opens
    // the private key with the cached KEK, signs the challenge and opens the session (not kept). A KEK
    // that does not open the key throws the cipher's error before the session is opened.
    virtual QCoro::Task<> openVaultSession(LockId lockId, CachedKeyData cachedKeyData);

    // This computer as a new key of a vault that no key can open here, from its recovery code. The
    // code opens the vault key first: a wrong code sends nothing after get-recovery-key's answer, so
    // it costs no serial number. Saves the cached key data; the user is not added to any store.
    virtual QCoro::Task<std::shared_ptr<User>> recoverComputerKey(
        RecoveryKey recoveryKey, LoginResponse login, GetVaultKeyResponse vaultKeyResponse, PEM::PublicKey publicKey);

    // Pairs `key` with an already opened vault key, under the key's own name and firmware; saves the
    // cached key data.
    virtual QCoro::Task<> pairKey(
        std::shared_ptr<Key> key, DecryptedVaultKey decryptedVaultKey, LoginResponse login, PEM::PublicKey publicKey);

    // This computer as the first key of a new vault: serial number, pairing key, a new vault key.
    // Saves the cached key data.
    virtual QCoro::Task<std::shared_ptr<User>> registerComputerKey(LoginResponse login);

    // Pairs `key` with the vault that `cachedKeyData` opens, under the key's own name and firmware.
    // Writes no cached key data.
    virtual QCoro::Task<> pairKey(
        std::shared_ptr<Key> key, CachedKeyData cachedKeyData, LoginResponse login, bool isFirstTime);

    // This computer as one more key of the vault that `cachedKeyData` opens. Writes no cached key data.
    virtual QCoro::Task<std::shared_ptr<User>> addComputerAsKey(
        CachedKeyData cachedKeyData, PEM::PublicKey publicKey, LoginResponse login);

    // Pairs this computer with the vault key the service holds for `serialNumber` at `lockId`. While
    // the service answers unknown key or lock it waits 3 seconds and asks again, up to 10 times more,
    // then throws `failedToGetVaultKey`; a cancelled `token` ends the wait with `CancellationError`.
    // Returns the cached key data for the caller to keep or drop.
    virtual QCoro::Task<CachedKeyData> pairKeyAtLock(LockId lockId, LoginResponse login, SerialNumber serialNumber,
        EncryptionKey encryptionKey, CancellationToken token = {});

    // As `pairKeyAtLock`, by the login and without retries; the lock id plays no part.
    virtual QCoro::Task<CachedKeyData> pairKeyByLogin(
        LockId lockId, LoginResponse login, SerialNumber serialNumber, EncryptionKey encryptionKey);

    // The key agreed with the service's pairing key for `serialNumber`; throws
    // `failedToCreatePairingKey` when the service's key is unusable.
    virtual QCoro::Task<EncryptionKey> createPairingKey(LoginId loginId, SerialNumber serialNumber);

    // A brand-new vault key (RSA pair, KEK, CEK, IV) handed to the key; saves the cached key data and
    // returns the new KEK.
    virtual QCoro::Task<KeyEncryptionKey> createVaultKey(SerialNumber serialNumber, EncryptionKey encryptionKey,
        LoginResponse login, QString keyName, FirmwareVersion firmwareVersion, bool isFirstTime);

    // Seals the KEK for the key under a fresh IV and the private key under the KEK with `kekIv`,
    // registers this computer as a lock install and sends the pairing. Nothing is undone on failure.
    virtual QCoro::Task<> submitPairing(LoginResponse login, EncryptionKey encryptionKey, SerialNumber serialNumber,
        KeyEncryptionKey KEK, ContentEncryptionKey CEK, PEM::PrivateKey privateKey, PEM::PublicKey publicKey,
        Nonce kekIv, QString keyName, FirmwareVersion firmwareVersion, bool isFirstTime);

    // The vault session layer's one unwrap of an answer in hand.
    template <AESKeyProtocol K>
    static DecryptedVaultKey decryptVaultKey(const GetVaultKeyResponse& vaultKeyResponse, const K& key)
    {
        return VaultKeyUnwrap::decryptVaultKey(vaultKeyResponse, key);
    }

    // Pairs a key device whose own pairing failed, with the recovery code; saves the cached key data.
    QCoro::Task<> pairWithRecoveryKey(RecoveryKey recoveryKey, SerialNumber serialNumber, EncryptionKey encryptionKey,
        LoginResponse login, GetVaultKeyResponse vaultKeyResponse, PEM::PublicKey publicKey, QString keyName,
        FirmwareVersion firmwareVersion);

    // Pairs `key` with the vault key its own encryption key opens from `vaultKeyResponse`; saves the
    // cached key data.
    QCoro::Task<> pairKey(
        std::shared_ptr<Key> key, GetVaultKeyResponse vaultKeyResponse, LoginResponse login, PEM::PublicKey publicKey);

    // The firmware version the computer key is registered with: a phone key's.
    static FirmwareVersion computerKeyFirmwareVersion();

private:
    // Pairs with an opened vault key and then saves the cached key data.
    QCoro::Task<> submitAndCache(LoginResponse login, EncryptionKey encryptionKey, SerialNumber serialNumber,
        DecryptedVaultKey decrypted, PEM::PublicKey publicKey, QString keyName, FirmwareVersion firmwareVersion);
    QCoro::Task<GetVaultKeyResponse> getVaultKeyWithRetries(
        UserId userId, LockId lockId, SerialNumber serialNumber, CancellationToken token);
    QCoro::Task<PEM::KeyPair> generateKeyPair();
    LockId localLockId() const;

    std::shared_ptr<VaultWebProtocol> m_vaultWeb;
    std::shared_ptr<SetupWebClient> m_setupWeb;
    std::shared_ptr<CachedKeyStore> m_cachedKeys;
    std::shared_ptr<LocalLockId> m_localLockId;
    Clock& m_clock;
    KeyPairMaker m_makeKeyPair;
};

} // namespace quillmar
