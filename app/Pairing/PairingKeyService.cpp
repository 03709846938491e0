#include "app/Pairing/PairingKeyService.h"

#include "core/VaultSessions/VaultKeyService.h"
#include "base/QMLogger.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/Key.h"
#include "core/Networking/SetupError.h"
#include "core/VaultWeb/VaultWebProtocol.h"

namespace quillmar {

namespace {

const QMLogger& keyPairLog()
{
    return QMLogger::keyPair();
}

} // namespace

PairingKeyService::PairingError PairingKeyService::PairingError::firstTimeAbort(PEM::PublicKey publicKey)
{
    return PairingError(
        Code::firstTimeAbort_1a, QStringLiteral("1a: First time pair, no cached key data"), std::move(publicKey));
}

PairingKeyService::PairingError PairingKeyService::PairingError::failedToDecryptWithCachedKeyData(
    PEM::PublicKey publicKey, const QString& underlying)
{
    return PairingError(Code::failedToDecryptWithCachedKeyData_1b,
        QStringLiteral("1b: Failed to decrypt with cached key data: ") + underlying, std::move(publicKey));
}

PairingKeyService::PairingError PairingKeyService::PairingError::noPublicKeyWithAdditionalPair(
    const QString& underlying)
{
    return PairingError(Code::noPublickeyWithAdditionalPair_2b,
        QStringLiteral("2b: No public key with additional pair mode: ") + underlying, std::nullopt);
}

PairingKeyService::PairingError PairingKeyService::PairingError::keyEncryptionKeyCantDecrypt(
    PEM::PublicKey publicKey, const QString& underlying)
{
    return PairingError(Code::keyEncryptionKeyCantDecrypt_2a,
        QStringLiteral("2a: Key's encryption key can't decrypt vault key: ") + underlying, std::move(publicKey));
}

PairingKeyService::PairingKeyService(LoginResponse login, std::shared_ptr<VaultWebProtocol> vaultWeb,
    std::shared_ptr<CachedKeyStore> cachedKeys, std::shared_ptr<VaultKeyService> vaultKeyService)
    : m_login(std::move(login))
    , m_vaultWeb(std::move(vaultWeb))
    , m_cachedKeys(std::move(cachedKeys))
    , m_vaultKeyService(std::move(vaultKeyService))
{
}

QCoro::Task<std::optional<PEM::PublicKey>> PairingKeyService::vaultPublicKey()
{
    try {
        auto request = m_vaultWeb->getVaultPublicKey(m_login.userId);
        const GetVaultPublicKeyResponse response = co_await request;
        co_return response.rsaPublicKey;
    } catch (const SetupError& error) {
        // The service knows no vault key for an account that has no vault yet.
        if (error.code() != SetupErrorCode::unknownKey) {
            throw;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<> PairingKeyService::checkFirstTimePair(LockId lockId)
{
    auto fetch = vaultPublicKey();
    const std::optional<PEM::PublicKey> publicKey = co_await fetch;
    if (!publicKey) {
        co_return;
    }
    const std::optional<CachedKeyData> cached = m_cachedKeys->cachedKeyData(m_login.userId);
    if (!cached) {
        keyPairLog().fault(u"1a: First time pair, no cached key data.");
        throw PairingError::firstTimeAbort(*publicKey);
    }
    std::optional<QString> failure;
    try {
        auto opening = m_vaultKeyService->openVaultSession(lockId, *cached);
        co_await opening;
    } catch (const std::exception& error) {
        failure = describeException(error);
    }
    if (failure) {
        keyPairLog().error(u"Cached key data is invalid");
        throw PairingError::failedToDecryptWithCachedKeyData(*publicKey, *failure);
    }
}

QCoro::Task<> PairingKeyService::firstTimePair(std::shared_ptr<Key> key, std::optional<DecryptedVaultKey> vaultKey)
{
    auto fetch = vaultPublicKey();
    const std::optional<PEM::PublicKey> publicKey = co_await fetch;
    if (!publicKey) {
        keyPairLog().info(u"First time pair, no public key");
        auto creating = m_vaultKeyService->createVaultKey(
            key->serialNumber(), key->encryptionKey(), m_login, key->name(), key->firmwareVersion(), true);
        co_await creating;
        co_return;
    }
    if (vaultKey) {
        auto pairing = m_vaultKeyService->pairKey(key, *vaultKey, m_login, *publicKey);
        co_await pairing;
        co_return;
    }
    const std::optional<CachedKeyData> cached = m_cachedKeys->cachedKeyData(m_login.userId);
    if (!cached) {
        keyPairLog().fault(u"1a: First time pair, no cached key data.");
        throw PairingError::firstTimeAbort(*publicKey);
    }
    keyPairLog().info(u"First time pair, try using cached key data");
    std::optional<QString> failure;
    try {
        auto pairing = m_vaultKeyService->pairKey(key, *cached, m_login, true);
        co_await pairing;
    } catch (const std::exception& error) {
        failure = describeException(error);
    }
    if (failure) {
        throw PairingError::failedToDecryptWithCachedKeyData(*publicKey, *failure);
    }
}

QCoro::Task<> PairingKeyService::additionalPair(std::shared_ptr<Key> key)
{
    auto fetch = vaultPublicKey();
    const std::optional<PEM::PublicKey> publicKey = co_await fetch;
    if (!publicKey) {
        keyPairLog().error(u"Additional pair, no public key");
        std::optional<QString> failure;
        try {
            auto creating = m_vaultKeyService->createVaultKey(
                key->serialNumber(), key->encryptionKey(), m_login, key->name(), key->firmwareVersion(), false);
            co_await creating;
        } catch (const std::exception& error) {
            failure = describeException(error);
        }
        if (failure) {
            throw PairingError::noPublicKeyWithAdditionalPair(*failure);
        }
        co_return;
    }
    if (const std::optional<CachedKeyData> cached = m_cachedKeys->cachedKeyData(m_login.userId)) {
        keyPairLog().info(u"Additional pair, use cached key data");
        bool paired = false;
        try {
            auto pairing = m_vaultKeyService->pairKey(key, *cached, m_login, false);
            co_await pairing;
            paired = true;
        } catch (const std::exception&) {
            keyPairLog().error(u"Failed to decrypt vault key using cached key data, continue...");
        }
        if (paired) {
            co_return;
        }
    }
    keyPairLog().info(u"Get vault key using login id");
    auto request = m_vaultWeb->getVaultKey(m_login.userId, m_login.loginId, key->serialNumber());
    const GetVaultKeyResponse response = co_await request;
    keyPairLog().info(u"Pair key");
    std::optional<QString> failure;
    try {
        auto pairing = m_vaultKeyService->pairKey(key, response, m_login, *publicKey);
        co_await pairing;
    } catch (const std::exception& error) {
        failure = describeException(error);
    }
    if (failure) {
        throw PairingError::keyEncryptionKeyCantDecrypt(*publicKey, *failure);
    }
}

} // namespace quillmar
