#pragma once

#include <QByteArray>
#include <QString>

namespace quillmar {

// What a web page may have the vault keep with a new passkey. Every field is sealed into the vault,
// synced to each device and shown in lists, so a page gets no more room than WebAuthn gives it. A
// public suffix ("com", "co.uk", "github.io") is no relying party: a passkey for it would be offered
// to every site registered under it.
class PasskeyRegistrationLimits {
public:
    PasskeyRegistrationLimits() = delete;

    // The longest domain name, in characters.
    static constexpr qsizetype MaxRpIdLength = 253;
    // WebAuthn's bound on a user handle.
    static constexpr qsizetype MaxUserHandleLength = 64;
    // User names and display names.
    static constexpr qsizetype MaxNameLength = 1024;

    // A host name no longer than a domain name, and not a public suffix.
    static bool isAcceptableRpId(const QString& rpId);
    // One to 64 bytes.
    static bool isAcceptableUserHandle(const QByteArray& userHandle);
    static bool isAcceptableName(const QString& name);
};

} // namespace quillmar
