#pragma once

#include <optional>
#include <tuple>

#include <QByteArray>
#include <QList>
#include <QString>

#include "app/BridgeProtocol/AttestationType.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Passkeys/COSEAlgorithmIdentifier.h"

namespace quillmar {

// A page's passkey registration request as the extension read it ("create-passkey"). Bytes are
// standard base64 (base64url is refused); an unknown COSE number reads as `unsupported` and stays in
// the list; unknown keys are ignored.
struct PublicKeyCredentialCreationOptions {
    // Most preferred first.
    QList<COSEAlgorithmIdentifier> supportedAlgorithms;
    QString rpId;
    // Read, not used.
    QString rpName;
    QByteArray userHandle;
    QString username;
    std::optional<AttestationType> attestation;
    // Needed only for "direct" attestation.
    std::optional<QByteArray> clientDataHash;
    // The page's origin, reported with the new passkey.
    QString origin;
    // The account of a new item; the active one when absent. Not read when `credId` is given.
    std::optional<UserId> userId;
    // The item to put the passkey on; a new item when absent.
    std::optional<VaultObjectId> credId;

    static constexpr auto fields()
    {
        using Self = PublicKeyCredentialCreationOptions;
        return std::tuple { json::Field { u"supportedAlgorithms", &Self::supportedAlgorithms },
            json::Field { u"rpId", &Self::rpId }, json::Field { u"rpName", &Self::rpName },
            json::Field { u"userHandle", &Self::userHandle }, json::Field { u"username", &Self::username },
            json::Field { u"attestation", &Self::attestation },
            json::Field { u"clientDataHash", &Self::clientDataHash }, json::Field { u"origin", &Self::origin },
            json::Field { u"userId", &Self::userId }, json::Field { u"credId", &Self::credId } };
    }
};

} // namespace quillmar
