#pragma once

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Passkeys/HTMLInputField.h"

namespace quillmar {

// The body of "create-vault-object" and "update-vault-object": a login a browser saw submitted.
// Without "credId" it makes a new item, with it changes that one.
struct CreateVaultObjectRequest {
    UserId userId;
    std::optional<VaultObjectId> credId;
    QString title;
    QString url;
    QString username;
    QString password;
    QList<HTMLInputField> inputFields;
    // Read (and so checked to be a text) but never stored.
    std::optional<QString> note;

    // Throws `DecodingError` for a missing required key, a value of another type or an id that is
    // not a UUID.
    static CreateVaultObjectRequest fromJson(const QJsonObject& object);
};

} // namespace quillmar
