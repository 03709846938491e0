#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace quillmar {

class CredPasskey;
struct PublicKeyCredentialRequestOptions;

// The authenticator's half of a passkey sign-in: the credential id, the 37-byte authenticator data
// for the requested relying party (counter always 0), the passkey's signature over that data and the
// client-data hash (of any length, signed as given), and the user handle stored at registration.
struct AuthenticatorAssertionResponse {
    QByteArray credentialId;
    QByteArray authenticatorData;
    QByteArray signature;
    QByteArray userHandle;

    // Refuses a relying party that is not the passkey's own host (`VaultPasskeyError`) and passes on
    // the key pair's errors.
    static AuthenticatorAssertionResponse make(
        const CredPasskey& passkey, const PublicKeyCredentialRequestOptions& options);

    // Bytes as standard base64.
    QJsonObject toJson() const;
};

} // namespace quillmar
