#pragma once

#include <QByteArray>
#include <QString>

namespace quillmar {

// The answer to a passkey registration request: the relying party, the client-data hash it came with,
// the new credential's id (16 bytes) and its attestation object (CBOR, format "none").
struct PasskeyRegistrationCredential {
    QString relyingParty;
    QByteArray clientDataHash;
    QByteArray credentialID;
    QByteArray attestationObject;
};

} // namespace quillmar
