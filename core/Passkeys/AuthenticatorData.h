#pragma once

#include <optional>

#include <QByteArray>
#include <QFlags>
#include <QJsonValue>
#include <QString>

#include "core/Foundation/JsonCoding.h"
#include "core/Foundation/TypesafeWrapper.h"
#include "core/Passkeys/COSEAlgorithmIdentifier.h"

namespace quillmar {

// The WebAuthn authenticator data this authenticator hands to relying parties: SHA-256 of the
// relying-party id, the flag byte, a zero signature counter and, for a registration, the attested
// credential data (AAGUID, credential id and the public key as a COSE key). Callers sign `rawData`
// followed by the client-data hash.
class AuthenticatorData {
public:
    // The flag bits of WebAuthn authenticator data, as an option set over one byte.
    enum class Flag : quint8 {
        userPresented = 0x01,
        userVerified = 0x04,
        backupEligible = 0x08,
        backupStatus = 0x10,
        attestedData = 0x40,
        extensionData = 0x80,
    };
    Q_DECLARE_FLAGS(Flags, Flag)

    using AAGUID = TypesafeWrapper<LowercaseUUID, AuthenticatorData>;

    // The model id of this authenticator, E1E262D9-3534-45AC-B848-CED4E5FE3ECA, the same for every value.
    static const AAGUID& aaguid();

    // Assertion data when any of the three optionals is missing (37 bytes, flags 0x1D); registration
    // data with attested credential data when all three are given (flags 0x5D). Throws when the COSE
    // key cannot be built: `PasskeyCredentialKeyPairError` for `unsupported`, `RsaError` for an RSA
    // key that does not parse, `CryptoError` (IncorrectKeySize) for a key of the wrong size or a
    // credential id longer than 65535 bytes.
    explicit AuthenticatorData(const QString& rpId, const std::optional<QByteArray>& credentialID = std::nullopt,
        const std::optional<QByteArray>& rawPublicKey = std::nullopt,
        const std::optional<COSEAlgorithmIdentifier>& algorithm = std::nullopt);

    const QByteArray& rpIdHash() const { return m_rpIdHash; }
    Flags flags() const { return m_flags; }
    quint32 counter() const { return 0; }
    const std::optional<QByteArray>& credentialID() const { return m_credentialID; }
    const std::optional<QByteArray>& publicKey() const { return m_publicKey; }
    const std::optional<COSEAlgorithmIdentifier>& publicKeyAlg() const { return m_publicKeyAlg; }
    const QByteArray& rawData() const { return m_rawData; }
    const QByteArray& rawRepresentation() const { return m_rawData; }

private:
    QByteArray m_rpIdHash;
    Flags m_flags;
    std::optional<QByteArray> m_credentialID;
    std::optional<QByteArray> m_publicKey;
    std::optional<COSEAlgorithmIdentifier> m_publicKeyAlg;
    QByteArray m_rawData;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AuthenticatorData::Flags)

namespace json {

// Authenticator data travels as the Base64 text of its bytes; it is never read back.
template <> struct Coder<AuthenticatorData> {
    static QJsonValue encode(const AuthenticatorData& data) { return base64Text(data.rawData()); }
};

// The flags travel as their one byte, a number.
template <> struct Coder<AuthenticatorData::Flags> {
    static QJsonValue encode(AuthenticatorData::Flags flags) { return int(flags.toInt()); }
};

} // namespace json

} // namespace quillmar
