#pragma once

#include <utility>

#include <QList>

#include "app/ImportExport/ExistingCredential.h"
#include "app/ImportExport/ImportedPassword.h"

namespace quillmar {

// The entries of one file sorted against the vault. Every entry lands in exactly one list, each list
// in file order, so `allEntries` is the sum of their lengths.
struct ImportedPasswordInfo {
    qsizetype allEntries = 0;
    // Archived in the source, or with neither a website nor a password (nothing to sign in with or to
    // sign in to: a file's junk, which would only make empty items).
    QList<ImportedPassword> skippedPasswords;
    // How many of the skipped entries have neither a website nor a password; the rest are archived.
    qsizetype skippedWithoutLogin = 0;
    // Matching no item.
    QList<ImportedPassword> newPasswords;
    // Matching an item and bringing nothing to add.
    QList<ImportedPassword> duplicatedPasswords;
    // Bringing a one-time-password set-up to a matching item that has none; with that item.
    QList<std::pair<ImportedPassword, ExistingCredential>> updatedPasswords;
};

} // namespace quillmar
