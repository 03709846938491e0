#pragma once

#include <QByteArray>
#include <QString>

namespace quillmar {

// A signed answer to a passkey sign-in request, in the order a WebAuthn assertion carries it.
struct PasskeyAssertion {
    QByteArray userHandle;
    QString relyingParty;
    QByteArray signature;
    QByteArray clientDataHash;
    QByteArray authenticatorData;
    // The passkey's id as its 16 bytes.
    QByteArray credentialID;
};

} // namespace quillmar
