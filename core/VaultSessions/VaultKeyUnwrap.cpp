#include "core/VaultSessions/VaultKeyUnwrap.h"

#include "base/QMLogger.h"
#include "core/Crypto/AesCipherError.h"
#include "core/Crypto/CryptoError.h"
#include "core/Crypto/GCMObject.h"
#include "core/Crypto/RsaError.h"
#include "core/Networking/SetupError.h"
#include "core/VaultWeb/VaultWebProtocol.h"

namespace quillmar {

QCoro::Task<DecryptedVaultKey> VaultKeyUnwrap::getVaultKey(
    VaultWebProtocol& web, UserId userId, QString email, LockId lockId, Credential credential, bool* kekOpened)
{
    const QMLogger& logger = QMLogger::vault();
    // E-mail addresses and serial numbers identify people and devices: kept out of the stored log.
    logger.info(u"Get vault key for %{private}s with %{private}s", { email, credential.description });

    std::optional<GetVaultKeyResponse> answer;
    try {
        auto request = web.getVaultKey(userId, lockId, credential.serialNumber);
        answer = co_await request;
    } catch (const SetupError& error) {
        if (error.code() == SetupErrorCode::unknownLock) {
            logger.error(u"Vault key does not exist for %{private}s", { credential.description });
        }
        throw;
    }

    // Each secret goes into a wiping holder as soon as it exists, so a failure of a later step
    // leaves nothing behind.
    const Nonce nonce = answer->vaultKey.privateKey().nonce();
    std::optional<DecryptedVaultKey> withKEK;
    try {
        withKEK.emplace(decrypt(credential.encryptionKey, answer->KEK), ContentEncryptionKey(QByteArray()),
            PEM::PrivateKey(QByteArray()), nonce);
    } catch (const std::exception& error) {
        logger.error(u"Failed to decrypt vault key with credential %{private}s: %@",
            { credential.description, LogArgument(error) });
        throw;
    }
    if (kekOpened) {
        *kekOpened = true;
    }
    DecryptedVaultKey result = openWithKEK(*answer, withKEK->KEK());
    co_return result;
}

DecryptedVaultKey VaultKeyUnwrap::openWithKEK(const GetVaultKeyResponse& answer, const KeyEncryptionKey& kek)
{
    const GCMObject<PEM::PrivateKey>& sealed = answer.vaultKey.privateKey();
    // The private key goes into a wiping holder at once, so a failing CEK step leaves nothing behind.
    const DecryptedVaultKey withPrivateKey(
        kek, ContentEncryptionKey(QByteArray()), decrypt(kek, sealed), sealed.nonce());
    return DecryptedVaultKey(kek, PEM::decrypt(withPrivateKey.privateKey(), answer.vaultKey.CEK()),
        withPrivateKey.privateKey(), sealed.nonce());
}

bool VaultKeyUnwrap::disqualifiesCredential(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SetupError& error) {
        return error.code() == SetupErrorCode::unknownLock || error.code() == SetupErrorCode::unknownKey;
    } catch (const AesCipherError&) {
        return true;
    } catch (const RsaError&) {
        return true;
    } catch (const CryptoError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace quillmar
