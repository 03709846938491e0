#pragma once

#include <variant>

#include <QByteArray>
#include <QString>

#include "base/EnumTable.h"

namespace quillmar::platform {

// What the desktop's AutoFill store may offer for one vault item: a website with a user name, or a
// passkey's relying party and user. No secret goes into an identity; the record identifier leads
// back to the item.
struct CredentialServiceIdentifier {
    enum class Type { domain, URL };

    QString identifier;
    Type type = Type::URL;

    friend bool operator==(const CredentialServiceIdentifier&, const CredentialServiceIdentifier&) = default;
};

struct PasswordCredentialIdentity {
    CredentialServiceIdentifier serviceIdentifier;
    QString user;
    QString recordIdentifier;
    // Higher ranks come first among the suggestions for one site.
    qint64 rank = 0;

    friend bool operator==(const PasswordCredentialIdentity&, const PasswordCredentialIdentity&) = default;
};

struct PasskeyCredentialIdentity {
    QString relyingPartyIdentifier;
    QString userName;
    // The passkey's credential id as WebAuthn carries it.
    QByteArray credentialId;
    QByteArray userHandle;
    QString recordIdentifier;

    friend bool operator==(const PasskeyCredentialIdentity&, const PasskeyCredentialIdentity&) = default;
};

using CredentialIdentity = std::variant<PasswordCredentialIdentity, PasskeyCredentialIdentity>;

} // namespace quillmar::platform

template <>
inline constexpr auto
    quillmar::enumTable<quillmar::platform::CredentialServiceIdentifier::Type> = quillmar::makeEnumTable<
        quillmar::platform::CredentialServiceIdentifier::Type, QStringView>(u"CredentialServiceIdentifierType",
        {
            { quillmar::platform::CredentialServiceIdentifier::Type::domain, u"domain" },
            { quillmar::platform::CredentialServiceIdentifier::Type::URL, u"URL" },
        });
