#include "core/Vault/CredPasskey.h"

#include "core/Foundation/URLUtil.h"
#include "core/Vault/VaultRecordKeys.h"
#include "core/Foundation/RecordStorage.h"

namespace quillmar {

CredPasskey::CredPasskey(QJsonObject dictionary)
    : m_storage(std::move(dictionary))
{
}

CredPasskey::CredPasskey(const PasskeyId& id, const QString& rpId, const QByteArray& userHandle,
    COSEAlgorithmIdentifier algorithm, const QByteArray& privateKey, const std::optional<QDateTime>& createdAt)
{
    setId(id);
    setRpId(rpId);
    setUserHandle(userHandle);
    setAlgorithm(algorithm);
    setPrivateKey(privateKey);
    if (createdAt) {
        setCreatedAt(createdAt);
    }
}

std::optional<PasskeyId> CredPasskey::id() const
{
    return m_storage.value<PasskeyId>(vaultKeys::Id);
}

void CredPasskey::setId(const PasskeyId& id)
{
    m_storage.set(vaultKeys::Id, id);
}

QString CredPasskey::rpId() const
{
    return m_storage.text(vaultKeys::RpId);
}

void CredPasskey::setRpId(const QString& rpId)
{
    m_storage.set(vaultKeys::RpId, rpId);
}

QByteArray CredPasskey::userHandle() const
{
    return m_storage.value<QByteArray>(vaultKeys::UserHandle).value_or(QByteArray());
}

void CredPasskey::setUserHandle(const QByteArray& userHandle)
{
    m_storage.set(vaultKeys::UserHandle, userHandle);
}

COSEAlgorithmIdentifier CredPasskey::algorithm() const
{
    const auto number = m_storage.value<qint64>(vaultKeys::Algorithm);
    const auto known = number ? enumFromRawValue<COSEAlgorithmIdentifier>(*number) : std::nullopt;
    return known.value_or(COSEAlgorithmIdentifier::unsupported);
}

void CredPasskey::setAlgorithm(COSEAlgorithmIdentifier algorithm)
{
    m_storage.set(vaultKeys::Algorithm, rawValue(algorithm));
}

QByteArray CredPasskey::privateKey() const
{
    return m_storage.value<QByteArray>(vaultKeys::PrivateKey).value_or(QByteArray());
}

void CredPasskey::setPrivateKey(const QByteArray& privateKey)
{
    m_storage.set(vaultKeys::PrivateKey, privateKey);
}

std::optional<QDateTime> CredPasskey::createdAt() const
{
    return m_storage.value<QDateTime>(vaultKeys::CreatedAt);
}

void CredPasskey::setCreatedAt(const std::optional<QDateTime>& createdAt)
{
    m_storage.set(vaultKeys::CreatedAt, createdAt);
}

std::optional<QByteArray> CredPasskey::credentialIdBytes() const
{
    if (const auto passkeyId = id()) {
        return passkeyId->uuid().toBytes();
    }
    return std::nullopt;
}

bool CredPasskey::hasSameHost(const QString& rpId) const
{
    return URLUtil::isSameHost(this->rpId(), rpId);
}

bool operator==(const CredPasskey& a, const CredPasskey& b)
{
    return a.id() == b.id() && a.rpId() == b.rpId() && a.userHandle() == b.userHandle()
        && a.algorithm() == b.algorithm() && a.privateKey() == b.privateKey() && a.createdAt() == b.createdAt();
}

} // namespace quillmar
