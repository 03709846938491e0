#include "core/Vault/ExtensionVaultResponseRawObject.h"

#include "core/Vault/VaultRecordKeys.h"

namespace quillmar {

ExtensionVaultResponseRawObject::ExtensionVaultResponseRawObject(QJsonObject dictionary)
    : VaultPayloadRecord(std::move(dictionary))
{
}

ExtensionVaultResponseRawObject::ExtensionVaultResponseRawObject(
    bool isGlobalChimeMFAEnabled, const DecryptedVaultRawObject& vaultObject)
{
    const QList<VaultMeta> meta = vaultObject.meta();
    const auto chime = firstMeta<VaultMeta::ChimeTwoFactor>(meta);
    setChimeMFAEnabled(isGlobalChimeMFAEnabled || (chime && chime->value()));
    setType(VaultType::credBase);
    setUsername(vaultObject.username());
    setPassword(vaultObject.password());
    setUsages(vaultObject.usages());
    setMeta(meta);
    setUsers(vaultObject.users());
    setCredId(vaultObject.credId());
    setUserId(vaultObject.userId());
}

bool ExtensionVaultResponseRawObject::isChimeMFAEnabled() const
{
    return m_storage.flag(vaultKeys::IsChimeMFAEnabled);
}

void ExtensionVaultResponseRawObject::setChimeMFAEnabled(bool enabled)
{
    m_storage.set(vaultKeys::IsChimeMFAEnabled, enabled);
}

} // namespace quillmar
