#include "core/Vault/VaultPayloadRecord.h"

#include "core/Vault/VaultRecordKeys.h"

namespace quillmar {

VaultType VaultPayloadRecord::type() const
{
    return m_storage.value<VaultType>(vaultKeys::Type).value_or(VaultType::credBase);
}

void VaultPayloadRecord::setType(VaultType type)
{
    m_storage.set(vaultKeys::Type, type);
}

QString VaultPayloadRecord::username() const
{
    return m_storage.text(vaultKeys::Username);
}

void VaultPayloadRecord::setUsername(const QString& username)
{
    m_storage.set(vaultKeys::Username, username);
}

QString VaultPayloadRecord::password() const
{
    return m_storage.text(vaultKeys::Password);
}

void VaultPayloadRecord::setPassword(const QString& password)
{
    m_storage.set(vaultKeys::Password, password);
}

QList<VaultUsage> VaultPayloadRecord::usages() const
{
    return m_storage.list<VaultUsage>(vaultKeys::Usages);
}

void VaultPayloadRecord::setUsages(const QList<VaultUsage>& usages)
{
    m_storage.set(vaultKeys::Usages, usages);
}

QList<VaultMeta> VaultPayloadRecord::meta() const
{
    return m_storage.list<VaultMeta>(vaultKeys::Meta);
}

void VaultPayloadRecord::setMeta(const QList<VaultMeta>& meta)
{
    m_storage.set(vaultKeys::Meta, meta);
}

QList<RawVaultUser> VaultPayloadRecord::users() const
{
    return m_storage.list<RawVaultUser>(vaultKeys::Users);
}

void VaultPayloadRecord::setUsers(const QList<RawVaultUser>& users)
{
    m_storage.set(vaultKeys::Users, users);
}

std::optional<VaultObjectId> VaultPayloadRecord::credId() const
{
    return m_storage.value<VaultObjectId>(vaultKeys::CredId);
}

void VaultPayloadRecord::setCredId(const std::optional<VaultObjectId>& credId)
{
    m_storage.set(vaultKeys::CredId, credId);
}

std::optional<UserId> VaultPayloadRecord::userId() const
{
    return m_storage.value<UserId>(vaultKeys::UserId);
}

void VaultPayloadRecord::setUserId(const std::optional<UserId>& userId)
{
    m_storage.set(vaultKeys::UserId, userId);
}

} // namespace quillmar
