#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

namespace quillmar::test {

// What a relying party checks of the application's passkey replies, written on OpenSSL and Qt alone
// so that it reads them as a stranger would. Each check answers the problems it found; an empty list
// means the reply passes.
class WebAuthnCheck {
public:
    // A passkey as the relying party keeps it after a registration.
    struct Registration {
        QByteArray credentialId;
        QByteArray publicKey;
        int algorithm = 0;
        QByteArray userHandle;
    };

    // The "create-passkey" reply to `options`. Without "direct" it carries exactly the four keys, and
    // the "none" attestation object an extension builds from it must pass a WebAuthn registration
    // check (relying-party hash, flags UP, UV and AT, the id, the COSE key equal to "publicKey"); with
    // "direct" the signature over the authenticator data and the client-data hash must verify under
    // "publicKey", and the certificate must certify that key and be signed by it.
    static QStringList attestation(const QJsonObject& options, const QJsonObject& reply);
    static Registration registration(const QJsonObject& options, const QJsonObject& reply);

    // The "login-with-passkey" reply to `request` for `registered`: 37 bytes of authenticator data for
    // the requested relying party (flags UP, UV, BE, BS; counter 0), the registered id and user handle,
    // and a signature over the data and the client-data hash that verifies under the registered key.
    static QStringList assertion(const QJsonObject& request, const QJsonObject& reply, const Registration& registered);

    // {"fmt": "none", "attStmt": {}, "authData": ...} in CBOR, as an extension builds it.
    static QByteArray noneAttestationObject(const QJsonObject& reply);
};

} // namespace quillmar::test
