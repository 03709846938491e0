#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace quillmar {

// How strongly a relying party asks that the user be verified, as WebAuthn names the levels.
enum class UserVerificationPreference { Required, Preferred, Discouraged };

// What a passkey sign-in request asks, kept as plain values apart from the request that carried it.
// Nothing is normalised: the relying-party id keeps its case and the bytes stay as given.
struct PasskeyCredentialRequestParameters {
    QString rpId;
    QByteArray clientDataHash;
    UserVerificationPreference userVerificationPreference = UserVerificationPreference::Preferred;
    QList<QByteArray> allowedCredentials;

    friend bool operator==(const PasskeyCredentialRequestParameters&, const PasskeyCredentialRequestParameters&)
        = default;
};

// What a passkey registration request asks; `supportedAlgorithms` are COSE algorithm numbers in the
// relying party's order.
struct PasskeyCredentialRegisterParameters {
    QString rpId;
    QString username;
    QByteArray userHandle;
    QByteArray clientDataHash;
    QList<qint64> supportedAlgorithms;

    friend bool operator==(const PasskeyCredentialRegisterParameters&, const PasskeyCredentialRegisterParameters&)
        = default;
};

} // namespace quillmar
