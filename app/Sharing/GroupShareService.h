#pragma once

#include <memory>

#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Crypto/PEM.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Vault/GroupShareRequest.h"
#include "core/VaultSessions/SignedKeyError.h"

namespace quillmar {

class NetworkingClient;
class SignedKeyCheck;
class User;

// Group sharing's use of the recipients' signed keys: the check itself, a new member's checked key,
// and handing an administrator's group items to a member who joined a group. One instance, made by
// the composition root; lives on the main thread.
class GroupShareService {
public:
    using Error = SignedKeyError;

    GroupShareService(std::shared_ptr<SignedKeyCheck> signedKeys, std::shared_ptr<NetworkingClient> client);

    // True when the service signed `publicKey` for this id and e-mail; throws `failedToVerifyKey`
    // when the check cannot be made.
    bool verifySignedKey(
        const UserId& userId, const QString& email, const PEM::PublicKey& publicKey, const QByteArray& signedKey);

    // The new member's public key once its signature has passed.
    QCoro::Task<PEM::PublicKey> verifiedPublicKey(GroupShareRequest request);

    // Answers the request: tells the service whether the admin shares the group's items with the new
    // member, and with `willShare` shares each of them at "User". Run inside the admin's
    // `makeRequest`. Gives the number of items that could not be shared (a failing item is skipped).
    QCoro::Task<int> share(
        VaultSessionId sessionId, GroupShareRequest request, std::shared_ptr<User> admin, bool willShare);

    // The signed-key check that the service and the vault sessions share.
    const std::shared_ptr<SignedKeyCheck>& signedKeys() const { return m_signedKeys; }

private:
    std::shared_ptr<SignedKeyCheck> m_signedKeys;
    std::shared_ptr<NetworkingClient> m_client;
};

} // namespace quillmar
