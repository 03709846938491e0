#include "core/Vault/ExtensionVaultResponseRawObject.h"

#include "core/Vault/VaultRecordKeys.h"

namespace quillmar {

ExtensionVaultResponseRawObject::ExtensionVaultResponseRawObject(QJsonObject dictionary)
    : m_storage(std::move(dictionary))
{
}

ExtensionVaultResponseRawObject::ExtensionVaultResponseRawObject(
    bool isGlobalChimeMFAEnabled, const DecryptedVaultRawObject& vaultObject)
{
    const QList<VaultMeta> meta = vaultObject.meta();
    const auto chime = firstMeta<VaultMeta::ChimeTwoFactor>(meta);
    m_storage.set(vaultKeys::IsChimeMFAEnabled, isGlobalChimeMFAEnabled || (chime && chime->value()));
    m_storage.set(vaultKeys::Type, vaultKeys::CredBase.toString());
    m_storage.set(vaultKeys::Username, vaultObject.username());
    m_storage.set(vaultKeys::Password, vaultObject.password());
    m_storage.set(vaultKeys::Usages, vaultObject.usages());
    m_storage.set(vaultKeys::Meta, meta);
    m_storage.set(vaultKeys::Users, vaultObject.users());
    m_storage.set(vaultKeys::CredId, vaultObject.credId());
    m_storage.set(vaultKeys::UserId, vaultObject.userId());
}

bool ExtensionVaultResponseRawObject::isChimeMFAEnabled() const
{
    return m_storage.flag(vaultKeys::IsChimeMFAEnabled);
}

} // namespace quillmar
