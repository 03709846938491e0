#include "core/Vault/DecryptedVaultRawObject.h"

#include <QJsonDocument>
#include <QStringEncoder>

#include "core/Vault/VaultPayloadReader.h"

namespace quillmar {

DecryptedVaultRawObject::DecryptedVaultRawObject(QJsonObject dictionary)
    : VaultPayloadRecord(std::move(dictionary))
{
}

DecryptedVaultRawObject::DecryptedVaultRawObject(const QString& username, const QString& password,
    const QList<VaultUsage>& usages, const QList<VaultMeta>& meta, const QList<RawVaultUser>& users,
    const std::optional<VaultObjectId>& credId, const std::optional<UserId>& userId)
{
    setType(VaultType::credBase);
    setUsername(username);
    setPassword(password);
    setUsages(usages);
    setMeta(meta);
    setUsers(users);
    if (credId) {
        setCredId(credId);
    }
    if (userId) {
        setUserId(userId);
    }
}

std::optional<DecryptedVaultRawObject> DecryptedVaultRawObject::fromPlaintext(QByteArrayView plaintext)
{
    VaultPayloadReader reader;
    const std::optional<OpenedPayload> payload = reader.read(plaintext);
    if (!payload) {
        return std::nullopt;
    }
    return payload->whole();
}

QByteArray DecryptedVaultRawObject::plaintext() const
{
    const QString text = QString::fromUtf8(QJsonDocument(m_storage.rawDictionary()).toJson(QJsonDocument::Compact));
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

} // namespace quillmar
