#include "core/VaultSessions/VaultKeyService.h"

#include <chrono>
#include <exception>
#include <optional>

#include <qcoro/qcorofuture.h>

#include "core/Foundation/OnWorker.h"
#include "core/VaultSessions/VaultKeyServiceError.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Crypto/EllipticCurve.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/DeviceInfo.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "core/Networking/SetupError.h"
#include "core/VaultSessions/VaultKeyAggregator.h"
#include "core/VaultSessions/VaultSessionAggregator.h"
#include "core/VaultWeb/VaultWebProtocol.h"

namespace quillmar {

namespace {

constexpr int VaultKeyMaxRetries = 10;
constexpr std::chrono::milliseconds VaultKeyRetryWait { 3000 };

} // namespace

VaultKeyService::VaultKeyService(std::shared_ptr<VaultWebProtocol> vaultWeb, std::shared_ptr<SetupWebClient> setupWeb,
    std::shared_ptr<CachedKeyStore> cachedKeys, std::shared_ptr<LocalLockId> localLockId, Clock& clock,
    KeyPairMaker makeKeyPair)
    : m_vaultWeb(std::move(vaultWeb))
    , m_setupWeb(std::move(setupWeb))
    , m_cachedKeys(std::move(cachedKeys))
    , m_localLockId(std::move(localLockId))
    , m_clock(clock)
    , m_makeKeyPair(std::move(makeKeyPair))
{
}

VaultKeyService::~VaultKeyService() = default;

FirmwareVersion VaultKeyService::computerKeyFirmwareVersion()
{
    return FirmwareVersion(QuillmarGo::quillmarGoFirmwareVersion);
}

LockId VaultKeyService::localLockId() const
{
    return VaultKeyAggregator::requireLocalLockId(*m_localLockId);
}

QCoro::Task<> VaultKeyService::openVaultSession(LockId lockId, CachedKeyData cachedKeyData)
{
    auto registration = m_vaultWeb->registerVaultSession(cachedKeyData.userId, lockId);
    const RegisterVaultSessionResponse registered = co_await registration;
    auto request = m_vaultWeb->getVaultKey(cachedKeyData.userId, lockId, cachedKeyData.serialNumber);
    const GetVaultKeyResponse answer = co_await request;
    const QByteArray signature = VaultSessionAggregator::signChallenge(
        VaultKeyUnwrap::openWithKEK(answer, cachedKeyData.KEK), registered.challenge);
    auto opening = m_vaultWeb->openVaultSession(cachedKeyData.userId, lockId, signature);
    co_await opening;
}

QCoro::Task<std::shared_ptr<User>> VaultKeyService::recoverComputerKey(
    RecoveryKey recoveryKey, LoginResponse login, GetVaultKeyResponse vaultKeyResponse, PEM::PublicKey publicKey)
{
    // The code is proven before anything is asked of the service: a mistyped code must not use up a
    // serial number or leave a started pairing behind.
    const DecryptedVaultKey decrypted = decryptVaultKey(vaultKeyResponse, recoveryKey);
    auto serialRequest = m_setupWeb->getKeySerialNumber(login.loginId);
    const SerialNumber serialNumber = co_await serialRequest;
    auto pairingKeyTask = createPairingKey(login.loginId, serialNumber);
    const EncryptionKey pairingKey = co_await pairingKeyTask;
    auto pairing = submitAndCache(
        login, pairingKey, serialNumber, decrypted, publicKey, DeviceInfo::name(login), computerKeyFirmwareVersion());
    co_await pairing;
    co_return User::make(login, serialNumber, pairingKey);
}

QCoro::Task<> VaultKeyService::pairWithRecoveryKey(RecoveryKey recoveryKey, SerialNumber serialNumber,
    EncryptionKey encryptionKey, LoginResponse login, GetVaultKeyResponse vaultKeyResponse, PEM::PublicKey publicKey,
    QString keyName, FirmwareVersion firmwareVersion)
{
    const DecryptedVaultKey decrypted = decryptVaultKey(vaultKeyResponse, recoveryKey);
    auto pairing = submitAndCache(login, encryptionKey, serialNumber, decrypted, publicKey, keyName, firmwareVersion);
    co_await pairing;
}

QCoro::Task<> VaultKeyService::pairKey(
    std::shared_ptr<Key> key, DecryptedVaultKey decryptedVaultKey, LoginResponse login, PEM::PublicKey publicKey)
{
    auto pairing = submitAndCache(login, key->encryptionKey(), key->serialNumber(), decryptedVaultKey, publicKey,
        key->name(), key->firmwareVersion());
    co_await pairing;
}

QCoro::Task<std::shared_ptr<User>> VaultKeyService::registerComputerKey(LoginResponse login)
{
    auto serialRequest = m_setupWeb->getKeySerialNumber(login.loginId);
    const SerialNumber serialNumber = co_await serialRequest;
    auto pairingKeyTask = createPairingKey(login.loginId, serialNumber);
    const EncryptionKey pairingKey = co_await pairingKeyTask;
    auto creation
        = createVaultKey(serialNumber, pairingKey, login, DeviceInfo::name(login), computerKeyFirmwareVersion(), true);
    co_await creation;
    co_return User::make(login, serialNumber, pairingKey);
}

QCoro::Task<> VaultKeyService::pairKey(
    std::shared_ptr<Key> key, CachedKeyData cachedKeyData, LoginResponse login, bool isFirstTime)
{
    auto publicKeyRequest = m_vaultWeb->getVaultPublicKey(login.userId);
    const GetVaultPublicKeyResponse publicKey = co_await publicKeyRequest;
    auto request = m_vaultWeb->getVaultKey(login.userId, login.loginId, cachedKeyData.serialNumber);
    const GetVaultKeyResponse answer = co_await request;
    const DecryptedVaultKey opened = VaultKeyUnwrap::openWithKEK(answer, cachedKeyData.KEK);
    auto pairing = submitPairing(login, key->encryptionKey(), key->serialNumber(), cachedKeyData.KEK, opened.CEK(),
        opened.privateKey(), publicKey.rsaPublicKey, opened.nonce(), key->name(), key->firmwareVersion(), isFirstTime);
    co_await pairing;
}

QCoro::Task<std::shared_ptr<User>> VaultKeyService::addComputerAsKey(
    CachedKeyData cachedKeyData, PEM::PublicKey publicKey, LoginResponse login)
{
    auto request = m_vaultWeb->getVaultKey(cachedKeyData.userId, login.loginId, cachedKeyData.serialNumber);
    const GetVaultKeyResponse answer = co_await request;
    const DecryptedVaultKey opened = VaultKeyUnwrap::openWithKEK(answer, cachedKeyData.KEK);
    auto pairingKeyTask = createPairingKey(login.loginId, cachedKeyData.serialNumber);
    const EncryptionKey pairingKey = co_await pairingKeyTask;
    auto pairing = submitPairing(login, pairingKey, cachedKeyData.serialNumber, cachedKeyData.KEK, opened.CEK(),
        opened.privateKey(), publicKey, opened.nonce(), DeviceInfo::name(login), computerKeyFirmwareVersion(), false);
    co_await pairing;
    co_return User::make(login, cachedKeyData.serialNumber, pairingKey);
}

QCoro::Task<GetVaultKeyResponse> VaultKeyService::getVaultKeyWithRetries(
    UserId userId, LockId lockId, SerialNumber serialNumber, CancellationToken token)
{
    const QMLogger& logger = QMLogger::generic();
    for (int retry = 0;; ++retry) {
        // A coroutine cannot wait inside a handler, so the handler only decides.
        bool unknownYet = false;
        try {
            auto request = m_vaultWeb->getVaultKey(userId, lockId, serialNumber);
            GetVaultKeyResponse answer = co_await request;
            co_return answer;
        } catch (const SetupError& error) {
            if (error.code() != SetupErrorCode::unknownKey && error.code() != SetupErrorCode::unknownLock) {
                logger.error(u"Failed to get vault key %@", { LogArgument(error) });
                throw;
            }
            unknownYet = true;
        } catch (const std::exception& error) {
            logger.error(u"Failed to get vault key %@", { LogArgument(error) });
            throw;
        }
        if (unknownYet) {
            logger.info(u"Failed to get vault key. Retring...");
            auto wait = m_clock.sleep(VaultKeyRetryWait, token);
            co_await wait;
            if (retry == VaultKeyMaxRetries) {
                throw VaultKeyServiceError(VaultKeyServiceErrorCode::failedToGetVaultKey);
            }
        }
    }
}

QCoro::Task<CachedKeyData> VaultKeyService::pairKeyAtLock(
    LockId lockId, LoginResponse login, SerialNumber serialNumber, EncryptionKey encryptionKey, CancellationToken token)
{
    auto request = getVaultKeyWithRetries(login.userId, lockId, serialNumber, token);
    const GetVaultKeyResponse answer = co_await request;
    const DecryptedVaultKey decrypted = decryptVaultKey(answer, encryptionKey);
    auto publicKeyRequest = m_vaultWeb->getVaultPublicKey(login.userId);
    const GetVaultPublicKeyResponse publicKey = co_await publicKeyRequest;
    auto pairing
        = submitPairing(login, encryptionKey, serialNumber, decrypted.KEK(), decrypted.CEK(), decrypted.privateKey(),
            publicKey.rsaPublicKey, decrypted.nonce(), DeviceInfo::name(login), computerKeyFirmwareVersion(), true);
    co_await pairing;
    co_return CachedKeyData { decrypted.KEK(), serialNumber, login.userId };
}

QCoro::Task<CachedKeyData> VaultKeyService::pairKeyByLogin(
    LockId /*lockId*/, LoginResponse login, SerialNumber serialNumber, EncryptionKey encryptionKey)
{
    auto publicKeyRequest = m_vaultWeb->getVaultPublicKey(login.userId);
    const GetVaultPublicKeyResponse publicKey = co_await publicKeyRequest;
    auto request = m_vaultWeb->getVaultKey(login.userId, login.loginId, serialNumber);
    const GetVaultKeyResponse answer = co_await request;
    const DecryptedVaultKey decrypted = decryptVaultKey(answer, encryptionKey);
    auto pairing
        = submitPairing(login, encryptionKey, serialNumber, decrypted.KEK(), decrypted.CEK(), decrypted.privateKey(),
            publicKey.rsaPublicKey, decrypted.nonce(), DeviceInfo::name(login), computerKeyFirmwareVersion(), true);
    co_await pairing;
    co_return CachedKeyData { decrypted.KEK(), serialNumber, login.userId };
}

QCoro::Task<EncryptionKey> VaultKeyService::createPairingKey(LoginId loginId, SerialNumber serialNumber)
{
    auto request = m_setupWeb->initiatePair(loginId, serialNumber, true);
    const InitiatePairResponse answer = co_await request;
    const std::optional<EllipticCurve> remote = EllipticCurve::fromPrivateKey(answer.privKey);
    if (!remote) {
        throw VaultKeyServiceError(VaultKeyServiceErrorCode::failedToCreatePairingKey);
    }
    const std::optional<EllipticCurve> local = EllipticCurve::generateKeyPair();
    if (!local) {
        throw VaultKeyServiceError(VaultKeyServiceErrorCode::failedToCreatePairingKey);
    }
    std::optional<EncryptionKey> pairingKey = local->deriveKey(remote->publicKey(), makeSalt());
    if (!pairingKey) {
        throw VaultKeyServiceError(VaultKeyServiceErrorCode::failedToCreatePairingKey);
    }
    co_return *pairingKey;
}

QCoro::Task<PEM::KeyPair> VaultKeyService::generateKeyPair()
{
    auto making = onWorker(m_makeKeyPair);
    PEM::KeyPair pair = co_await making;
    co_return pair;
}

QCoro::Task<KeyEncryptionKey> VaultKeyService::createVaultKey(SerialNumber serialNumber, EncryptionKey encryptionKey,
    LoginResponse login, QString keyName, FirmwareVersion firmwareVersion, bool isFirstTime)
{
    auto generation = generateKeyPair();
    const PEM::KeyPair pair = co_await generation;
    const auto kek = makeAESKey<KeyEncryptionKey>();
    const auto cek = makeAESKey<ContentEncryptionKey>();
    const Nonce iv = makeNonce();
    auto pairing = submitPairing(login, encryptionKey, serialNumber, kek, cek, pair.privateKey, pair.publicKey, iv,
        keyName, firmwareVersion, isFirstTime);
    co_await pairing;
    m_cachedKeys->saveCachedKeyData(CachedKeyData { kek, serialNumber, login.userId });
    co_return kek;
}

QCoro::Task<> VaultKeyService::submitAndCache(LoginResponse login, EncryptionKey encryptionKey,
    SerialNumber serialNumber, DecryptedVaultKey decrypted, PEM::PublicKey publicKey, QString keyName,
    FirmwareVersion firmwareVersion)
{
    auto pairing = submitPairing(login, encryptionKey, serialNumber, decrypted.KEK(), decrypted.CEK(),
        decrypted.privateKey(), publicKey, decrypted.nonce(), keyName, firmwareVersion, true);
    co_await pairing;
    m_cachedKeys->saveCachedKeyData(CachedKeyData { decrypted.KEK(), serialNumber, login.userId });
}

QCoro::Task<> VaultKeyService::pairKey(
    std::shared_ptr<Key> key, GetVaultKeyResponse vaultKeyResponse, LoginResponse login, PEM::PublicKey publicKey)
{
    const DecryptedVaultKey decrypted = decryptVaultKey(vaultKeyResponse, key->encryptionKey());
    auto pairing = submitAndCache(
        login, key->encryptionKey(), key->serialNumber(), decrypted, publicKey, key->name(), key->firmwareVersion());
    co_await pairing;
}

QCoro::Task<> VaultKeyService::submitPairing(LoginResponse login, EncryptionKey encryptionKey,
    SerialNumber serialNumber, KeyEncryptionKey KEK, ContentEncryptionKey CEK, PEM::PrivateKey privateKey,
    PEM::PublicKey publicKey, Nonce kekIv, QString keyName, FirmwareVersion firmwareVersion, bool isFirstTime)
{
    GCMObject<KeyEncryptionKey> sealedKEK = encrypt(encryptionKey, KEK, makeNonce());
    VaultKey vaultKey(publicKey, privateKey, KEK, CEK, kekIv);
    const LockId lockId = localLockId();
    auto registration = m_setupWeb->registerLock(login.loginId, lockId);
    co_await registration;
    auto pairing = m_setupWeb->pair(login.loginId, lockId, keyName, firmwareVersion, serialNumber, std::move(sealedKEK),
        std::move(vaultKey), isFirstTime);
    co_await pairing;
}

} // namespace quillmar
