#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "core/Vault/CredAndroid.h"
#include "core/Vault/CredPasskey.h"
#include "core/Vault/CredWeb.h"
#include "core/Vault/VaultUsage.h"

namespace quillmar {

// The value of the add and edit form of an item.
struct PasswordEditingComponent {
    QString username;
    QString password;
    QString title;
    bool is2FAEnabled = false;
    bool isChimeMFAEnabled = false;
    QList<CredWeb> web;
    QList<CredAndroid> android;
    QString OTPUri;
    std::optional<CredPasskey> passkey;
    QString note;

    // Web usages, Android usages, then the passkey; a non-empty title goes into the first web usage's
    // "url", or else the first Android usage's "prettyName". One-time passwords are not among them.
    QList<VaultUsage> toVaultUsages() const;
};

} // namespace quillmar
