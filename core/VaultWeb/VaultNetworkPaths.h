#pragma once

#include <QStringView>

#include "base/EnumTable.h"

namespace quillmar {

// The vault's endpoints, each named by the text after "/api/". Every vault request is sent to the
// configured service address; none has an address of its own.
enum class VaultNetworkPaths {
    getVaultKey,
    getVaultPublicKey,
    registerVaultSession,
    openVaultSession,
    // Singular, although the endpoint's name is plural.
    getAllVaultObject,
    getVaultObject,
    getVaultObjectUsers,
    createVaultObject,
    updateVaultObject,
    deleteVaultObject,
    dropVaultObject,
    vaultStatus,
    acceptShare,
};

template <>
inline constexpr auto enumTable<VaultNetworkPaths> = makeEnumTable<VaultNetworkPaths, QStringView>(u"VaultNetworkPaths",
    { { VaultNetworkPaths::getVaultKey, u"get-vault-key" },
        { VaultNetworkPaths::getVaultPublicKey, u"get-vault-public-key" },
        { VaultNetworkPaths::registerVaultSession, u"register-vault-session" },
        { VaultNetworkPaths::openVaultSession, u"open-vault-session" },
        { VaultNetworkPaths::getAllVaultObject, u"get-all-vault-objects" },
        { VaultNetworkPaths::getVaultObject, u"get-vault-object" },
        { VaultNetworkPaths::getVaultObjectUsers, u"get-vault-object-users" },
        { VaultNetworkPaths::createVaultObject, u"create-vault-object" },
        { VaultNetworkPaths::updateVaultObject, u"update-vault-object" },
        { VaultNetworkPaths::deleteVaultObject, u"delete-vault-object" },
        { VaultNetworkPaths::dropVaultObject, u"drop-vault-object" },
        { VaultNetworkPaths::vaultStatus, u"vault-status" }, { VaultNetworkPaths::acceptShare, u"accept-share" } });

} // namespace quillmar
