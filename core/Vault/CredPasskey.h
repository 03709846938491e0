#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include "core/Foundation/LowercaseUUID.h"
#include "core/Foundation/TypesafeWrapper.h"
#include "core/Foundation/RecordStorage.h"
#include "core/Passkeys/COSEAlgorithmIdentifier.h"

namespace quillmar {

class CredPasskey;
using PasskeyId = TypesafeWrapper<LowercaseUUID, CredPasskey>;

// A passkey kept in an item: everything needed to answer a sign-in request without another store.
// In WebAuthn messages the credential id is the id's 16 bytes, not its text.
class CredPasskey {
public:
    CredPasskey() = default;
    // Takes a stored usage dictionary unchanged.
    explicit CredPasskey(QJsonObject dictionary);
    CredPasskey(const PasskeyId& id, const QString& rpId, const QByteArray& userHandle,
        COSEAlgorithmIdentifier algorithm, const QByteArray& privateKey, const std::optional<QDateTime>& createdAt);

    const QJsonObject& rawDictionary() const { return m_storage.rawDictionary(); }

    // None when "id" holds no UUID text: such a passkey cannot be named in a WebAuthn message, so
    // matching and signing skip it rather than invent an id that changes on every read.
    std::optional<PasskeyId> id() const;
    void setId(const PasskeyId& id);
    QString rpId() const;
    void setRpId(const QString& rpId);
    QByteArray userHandle() const;
    void setUserHandle(const QByteArray& userHandle);
    // Every number but the three known ones, and every non-number, reads as `unsupported`.
    COSEAlgorithmIdentifier algorithm() const;
    void setAlgorithm(COSEAlgorithmIdentifier algorithm);
    QByteArray privateKey() const;
    void setPrivateKey(const QByteArray& privateKey);
    std::optional<QDateTime> createdAt() const;
    void setCreatedAt(const std::optional<QDateTime>& createdAt);

    // The credential id as WebAuthn carries it (16 bytes), or none without a valid id.
    std::optional<QByteArray> credentialIdBytes() const;

    // Whether the relying party `rpId` has the same host as the stored one (letter case aside).
    bool hasSameHost(const QString& rpId) const;

    friend bool operator==(const CredPasskey& a, const CredPasskey& b);

private:
    RecordStorage m_storage;
};

} // namespace quillmar
