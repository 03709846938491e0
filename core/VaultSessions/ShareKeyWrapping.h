#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "core/Crypto/PEM.h"
#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

class SharePackage;
class SignedKeyCheck;
class VaultObject;
class VaultWebProtocol;

// The key a share of an item carries to its recipient: the item key wrapped to the recipient's vault
// key, which the service's signature must vouch for when the share gives access; a revocation wraps a
// random key in its place.
class ShareKeyWrapping {
public:
    // Without `signedKeys` every share that gives access fails closed.
    ShareKeyWrapping(std::shared_ptr<VaultWebProtocol> web, std::shared_ptr<SignedKeyCheck> signedKeys);

    // The recipient's vault public key; with `check`, only once the service's signature over it, the
    // id and the e-mail has passed.
    QCoro::Task<PEM::PublicKey> recipientPublicKey(UserId recipientId, QString email, bool check) const;
    // What a share of `object` carries to `publicKey`: its item key when the share gives access.
    static SharePackage package(const VaultObject& object, const PEM::PublicKey& publicKey, bool givesAccess);

private:
    std::shared_ptr<VaultWebProtocol> m_web;
    std::shared_ptr<SignedKeyCheck> m_signedKeys;
};

} // namespace quillmar
