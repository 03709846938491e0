#pragma once

#include "base/EnumTable.h"

namespace quillmar {

// The commands of the encrypted protocol; the raw value is the wire name, the text the case name the
// debugging hooks show. The key exchange "app-auth-request" is recognised before these.
enum class BrowserCommand {
    authUser,
    openApp,
    listSuggestedUsernames,
    listVaultObjects,
    getVaultObject,
    createVaultObject,
    updateVaultObject,
    vaultObjectUsed,
    createPasskey,
    loginWithPasskey,
};

template <>
inline constexpr auto enumTable<BrowserCommand> = makeEnumTable<BrowserCommand, QStringView>(u"BrowserCommand",
    {
        { BrowserCommand::authUser, u"auth-user", u"authUser" },
        { BrowserCommand::openApp, u"open-app", u"openApp" },
        { BrowserCommand::listSuggestedUsernames, u"list-suggested-usernames", u"listSuggestedUsernames" },
        { BrowserCommand::listVaultObjects, u"list-vault-objects", u"listVaultObjects" },
        { BrowserCommand::getVaultObject, u"get-vault-object", u"getVaultObject" },
        { BrowserCommand::createVaultObject, u"create-vault-object", u"createVaultObject" },
        { BrowserCommand::updateVaultObject, u"update-vault-object", u"updateVaultObject" },
        { BrowserCommand::vaultObjectUsed, u"vault-object-used", u"vaultObjectUsed" },
        { BrowserCommand::createPasskey, u"create-passkey", u"createPasskey" },
        { BrowserCommand::loginWithPasskey, u"login-with-passkey", u"loginWithPasskey" },
    });

} // namespace quillmar
