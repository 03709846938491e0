#include "core/VaultSessions/ShareKeyWrapping.h"

#include "core/Crypto/SecureRandom.h"
#include "core/Crypto/SharePackage.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/SignedKeyCheck.h"
#include "core/VaultSessions/SignedKeyError.h"
#include "core/VaultWeb/VaultWebProtocol.h"

namespace quillmar {

ShareKeyWrapping::ShareKeyWrapping(std::shared_ptr<VaultWebProtocol> web, std::shared_ptr<SignedKeyCheck> signedKeys)
    : m_web(std::move(web))
    , m_signedKeys(std::move(signedKeys))
{
}

QCoro::Task<PEM::PublicKey> ShareKeyWrapping::recipientPublicKey(UserId recipientId, QString email, bool check) const
{
    auto request = m_web->getVaultPublicKey(recipientId);
    const GetVaultPublicKeyResponse response = co_await request;
    if (!check) {
        co_return response.rsaPublicKey;
    }
    if (!m_signedKeys) {
        throw SignedKeyError(SignedKeyErrorCode::failedToVerifyKey);
    }
    co_return m_signedKeys->checkedKey(recipientId, email, response);
}

SharePackage ShareKeyWrapping::package(const VaultObject& object, const PEM::PublicKey& publicKey, bool givesAccess)
{
    const AESKey wrapped
        = givesAccess ? object.aesKey() : AESKey(SecureRandom::randomBytes(object.aesKey().rawValue().size()));
    return SharePackage(PEM::encrypt(publicKey, wrapped));
}

} // namespace quillmar
