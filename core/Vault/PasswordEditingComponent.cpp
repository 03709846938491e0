#include "core/Vault/PasswordEditingComponent.h"

namespace quillmar {

QList<VaultUsage> PasswordEditingComponent::toVaultUsages() const
{
    QList<CredWeb> webUsages = web;
    QList<CredAndroid> androidUsages = android;
    if (!title.isEmpty()) {
        if (!webUsages.isEmpty()) {
            webUsages.first().setUrl(title);
        } else if (!androidUsages.isEmpty()) {
            androidUsages.first().setPrettyName(title);
        }
    }
    QList<VaultUsage> usages;
    for (const CredWeb& usage : std::as_const(webUsages)) {
        usages.append(VaultUsage(usage));
    }
    for (const CredAndroid& usage : std::as_const(androidUsages)) {
        usages.append(VaultUsage(usage));
    }
    if (passkey) {
        usages.append(VaultUsage(*passkey));
    }
    return usages;
}

} // namespace quillmar
