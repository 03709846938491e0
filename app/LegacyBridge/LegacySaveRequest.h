#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Passkeys/AutofillData.h"

namespace quillmar {

// The "data" of a plain-protocol save step, read leniently: a missing or mistyped field is its
// default, never an error, as the extension sends what its form gave it.
struct LegacySaveRequest {
    QStringList usernames;
    QString username;
    QString password;
    QString url;
    QString navigateUrl;
    // None when the extension sent no form fields: a repeat then leaves the usage as it is.
    std::optional<AutofillData> autofillData;
    std::optional<VaultObjectId> credId;
    std::optional<UserId> userId;
    bool matchUsernames = false;
    bool forceAssociateUrl = false;
    bool enable2fa = false;

    // Throws `DecodingError` only for a frame that is no JSON object.
    static LegacySaveRequest read(const QByteArray& frame);
};

} // namespace quillmar
