#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/Passkeys/HTMLInputFieldType.h"
#include "core/Vault/CredAndroid.h"
#include "core/Vault/CredPasskey.h"
#include "core/Vault/CredWeb.h"
#include "core/Vault/VaultUsage.h"

namespace quillmar {

class VaultObject;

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

    // A new item's form. Without domains one empty website row; with them one row per domain (its
    // site as "url", the text as given to open) and the first row's site as title.
    static PasswordEditingComponent withDomains(const std::optional<QStringList>& domains);
    // The form of an existing item: its rows in stored order, the last one-time password and passkey,
    // the title from the first website's "url" or Android app's "prettyName", whichever comes first.
    static PasswordEditingComponent fromVaultObject(const VaultObject& object);

    // Whether the form names the item at all: a title, a username or a password.
    bool validate() const;
    void addCredWeb();
    // Removes the website row at `index`; an index off the rows changes nothing.
    void deleteCredWeb(qsizetype index);
    // Adds an empty input of `type`, labelled by its kind, to the first website row's recorded inputs
    // (making the row when there is none).
    void addAutofillData(const HTMLInputFieldType& type);

    // Web usages, Android usages, then the passkey; a non-empty title goes into the first web usage's
    // "url", or else the first Android usage's "prettyName". One-time passwords are not among them.
    QList<VaultUsage> toVaultUsages() const;

    friend bool operator==(const PasswordEditingComponent&, const PasswordEditingComponent&) = default;
};

} // namespace quillmar
