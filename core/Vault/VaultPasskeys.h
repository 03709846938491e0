#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "core/Passkeys/PasskeyCredentialKeyPair.h"
#include "core/Passkeys/PasskeyCredentialParameters.h"
#include "core/Vault/CredPasskey.h"
#include "core/Vault/VaultObject.h"
#include "core/Vault/PasskeyAssertion.h"
#include "core/Vault/PasskeyRegistrationCredential.h"

namespace quillmar {

class VaultItemEventLogger;

// Passkeys kept in vault items: making the stored record of a new key pair, putting it into an item,
// and answering a sign-in request with it. These need the passkey primitives, which sit above the
// vault model, so they live here rather than on the records themselves.
class VaultPasskeys {
public:
    VaultPasskeys() = delete;

    // The record of a new passkey: a fresh id, the relying party, the user handle, the pair's
    // algorithm and private key, and the current time.
    static CredPasskey makeCredPasskey(
        const QString& rpId, const QByteArray& userHandle, const PasskeyCredentialKeyPair& keyPair);

    static PasskeyCredentialKeyPair keyPair(const CredPasskey& passkey);

    // Signs the authenticator data for `rpId` followed by `clientDataHash`. Refuses a relying party
    // that is not the passkey's own host, and a passkey without a valid id; passes on the key pair's
    // and the authenticator data's errors.
    static PasskeyAssertion signWithPasskey(
        const CredPasskey& passkey, const QString& rpId, const QByteArray& clientDataHash);

    // The registration credential of a stored ES256 passkey for `params`: its attestation object is
    // {"fmt": "none", "attStmt": {}, "authData": the registration's authenticator data}. Other
    // algorithms throw `PasskeyCredentialKeyPairError::unsupportedAlgorithm`; a passkey without a valid
    // id throws `VaultPasskeyError::missingCredentialId`; key errors are passed on.
    static PasskeyRegistrationCredential registrationCredential(
        const CredPasskey& passkey, const PasskeyCredentialRegisterParameters& params);

    // A new item owned by `user` with one web usage for `rpId` and the new passkey last.
    template <UserProtocol User>
    static std::shared_ptr<VaultObject> createVaultObjectWithPasskey(const QString& rpId, const User& user,
        const QString& username, const QByteArray& userHandle, const PasskeyCredentialKeyPair& keyPair,
        VaultItemEventLogger& eventLogger)
    {
        PasswordEditingComponent component;
        component.username = username;
        component.web = { CredWeb(rpId, rpId) };
        auto item = VaultObject::make(user, component, eventLogger);
        appendPasskey(*item, makeCredPasskey(rpId, userHandle, keyPair));
        return item;
    }

    // Replaces every passkey of `item` by a new one, added last, and stamps the update time.
    static CredPasskey updatePasskey(
        VaultObject& item, const QString& rpId, const QByteArray& userHandle, const PasskeyCredentialKeyPair& keyPair);

private:
    static void appendPasskey(VaultObject& item, const CredPasskey& passkey);
};

} // namespace quillmar
