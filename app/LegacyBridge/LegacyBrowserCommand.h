#pragma once

#include "base/EnumTable.h"

namespace quillmar {

// The commands of the plain protocol on ports 35627 and 35734; the raw value is the wire name,
// matched exactly.
enum class LegacyBrowserCommand {
    lockAuthRequest,
    getVaultObject,
    getVaultObject2FA,
    saveVaultObjectP1,
    saveVaultObjectP2,
    authVaultPassword,
    requestPairedQuillmarsData,
    vaultObjectUsed,
    browserState,
    typeInWindow,
    openApp,
    sendToAPI,
};

template <>
inline constexpr auto enumTable<LegacyBrowserCommand> = makeEnumTable<LegacyBrowserCommand, QStringView>(
    u"LegacyBrowserCommand",
    {
        { LegacyBrowserCommand::lockAuthRequest, u"lock-auth-request", u"lockAuthRequest" },
        { LegacyBrowserCommand::getVaultObject, u"get-vault-object", u"getVaultObject" },
        { LegacyBrowserCommand::getVaultObject2FA, u"get-vault-object-2fa", u"getVaultObject2FA" },
        { LegacyBrowserCommand::saveVaultObjectP1, u"save-vault-object-p1", u"saveVaultObjectP1" },
        { LegacyBrowserCommand::saveVaultObjectP2, u"save-vault-object-p2", u"saveVaultObjectP2" },
        { LegacyBrowserCommand::authVaultPassword, u"auth-vault-password", u"authVaultPassword" },
        { LegacyBrowserCommand::requestPairedQuillmarsData, u"request-paired-quillmars-data",
            u"requestPairedQuillmarsData" },
        { LegacyBrowserCommand::vaultObjectUsed, u"vault-object-used", u"vaultObjectUsed" },
        { LegacyBrowserCommand::browserState, u"browser-state", u"browserState" },
        { LegacyBrowserCommand::typeInWindow, u"type-in-window", u"typeInWindow" },
        { LegacyBrowserCommand::openApp, u"open-app", u"openApp" },
        { LegacyBrowserCommand::sendToAPI, u"send-to-api", u"sendToAPI" },
    });

// The messages the application sends to legacy peers unasked (the first two also answer requests).
enum class LegacyBroadcastCommand {
    updatePairedQuillmarsData,
    setOptions,
    credentialsUpdated,
    lockTimeoutReached,
};

template <>
inline constexpr auto enumTable<LegacyBroadcastCommand> = makeEnumTable<LegacyBroadcastCommand, QStringView>(
    u"LegacyBroadcastCommand",
    {
        { LegacyBroadcastCommand::updatePairedQuillmarsData, u"update-paired-quillmars-data",
            u"updatePairedQuillmarsData" },
        { LegacyBroadcastCommand::setOptions, u"set-options", u"setOptions" },
        { LegacyBroadcastCommand::credentialsUpdated, u"credentials-updated", u"credentialsUpdated" },
        { LegacyBroadcastCommand::lockTimeoutReached, u"lock-timeout-reached", u"lockTimeoutReached" },
    });

} // namespace quillmar
