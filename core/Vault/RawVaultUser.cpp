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
    m_storage.set(vaultKeys::UserId, vaultUser.userId());
    m_storage.set(vaultKeys::Name, vaultUser.name());
    m_storage.set(vaultKeys::Email, vaultUser.email());
    m_storage.set(vaultKeys::Permission, vaultUser.permission().rawValue());
}

std::optional<UserId> RawVaultUser::userId() const
{
    return m_storage.value<UserId>(vaultKeys::UserId);
}

QString RawVaultUser::name() const
{
    return m_storage.text(vaultKeys::Name);
}

QString RawVaultUser::email() const
{
    return m_storage.text(vaultKeys::Email);
}

quint32 RawVaultUser::permissions() const
{
    return m_storage.uint32(vaultKeys::Permission);
}

} // namespace quillmar
