#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace quillmar {

// What a web page may have the vault keep with a new passkey. Every field is sealed into the vault,
// synced to each device and shown in lists, so a page gets no more room than WebAuthn gives it. A
// public suffix ("com", "co.uk", "github.io") is no relying party: a passkey for it would be offered
// to every site registered under it. Nor is a name a browser would refuse as a page's relying party:
// an IP address, or a label that is no valid international name.
class PasskeyRegistrationLimits {
public:
    PasskeyRegistrationLimits() = delete;

    // The longest domain name, in characters.
    static constexpr qsizetype MaxRpIdLength = 253;
    // WebAuthn's bound on a user handle.
    static constexpr qsizetype MaxUserHandleLength = 64;
    // User names and display names.
    static constexpr qsizetype MaxNameLength = 1024;

    // The relying party as a browser reads it, in its lower-case ACE form ("ｅｘａｍｐｌｅ.com" and
    // "example。com" are "example.com", "bücher.example" is "xn--bcher-kva.example"), when it is a
    // host name no longer than a domain name and not a public suffix; nothing otherwise.
    static std::optional<QString> acceptableRpId(const QString& rpId);
    // The relying party as a passkey made for `rpId` is kept: its acceptable form, or the text itself
    // when it has none (a passkey kept by an older version, or by another device, is kept as given).
    static QString storedRpId(const QString& rpId);
    // One to 64 bytes.
    static bool isAcceptableUserHandle(const QByteArray& userHandle);
    static bool isAcceptableName(const QString& name);
};

} // namespace quillmar
