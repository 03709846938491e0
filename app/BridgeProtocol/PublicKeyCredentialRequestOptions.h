#pragma once

#include <tuple>

#include <QByteArray>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

// A page's passkey sign-in request as the extension read it ("login-with-passkey"); every key is
// required, bytes are standard base64.
struct PublicKeyCredentialRequestOptions {
    QString rpId;
    QByteArray clientDataHash;
    // The item holding the passkey, in the vault of `userId`.
    VaultObjectId credId;
    UserId userId;

    static constexpr auto fields()
    {
        using Self = PublicKeyCredentialRequestOptions;
        return std::tuple { json::Field { u"rpId", &Self::rpId },
            json::Field { u"clientDataHash", &Self::clientDataHash }, json::Field { u"credId", &Self::credId },
            json::Field { u"userId", &Self::userId } };
    }
};

} // namespace quillmar
