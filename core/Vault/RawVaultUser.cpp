#include "core/Vault/RawVaultUser.h"

#include "core/Vault/VaultRecordKeys.h"
#include "core/Foundation/RecordStorage.h"
#include "core/Vault/VaultUser.h"

namespace quillmar {

RawVaultUser::RawVaultUser(QJsonObject dictionary)
    : m_storage(std::move(dictionary))
{
}

RawVaultUser::RawVaultUser(const VaultUser& vaultUser)
{
    setUserId(vaultUser.userId());
    setName(vaultUser.name());
    setEmail(vaultUser.email());
    setPermissions(vaultUser.permission().rawValue());
}

std::optional<UserId> RawVaultUser::userId() const
{
    return m_storage.value<UserId>(vaultKeys::UserId);
}

void RawVaultUser::setUserId(const std::optional<UserId>& userId)
{
    m_storage.set(vaultKeys::UserId, userId);
}

QString RawVaultUser::name() const
{
    return m_storage.text(vaultKeys::Name);
}

void RawVaultUser::setName(const QString& name)
{
    m_storage.set(vaultKeys::Name, name);
}

QString RawVaultUser::email() const
{
    return m_storage.text(vaultKeys::Email);
}

void RawVaultUser::setEmail(const QString& email)
{
    m_storage.set(vaultKeys::Email, email);
}

quint32 RawVaultUser::permissions() const
{
    return m_storage.uint32(vaultKeys::Permission);
}

void RawVaultUser::setPermissions(quint32 permissions)
{
    m_storage.set(vaultKeys::Permission, permissions);
}

} // namespace quillmar
