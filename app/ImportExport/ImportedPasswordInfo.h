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
    // Archived in the source.
    QList<ImportedPassword> skippedPasswords;
    // Matching no item.
    QList<ImportedPassword> newPasswords;
    // Matching an item and bringing nothing to add.
    QList<ImportedPassword> duplicatedPasswords;
    // Bringing a one-time-password set-up to a matching item that has none; with that item.
    QList<std::pair<ImportedPassword, ExistingCredential>> updatedPasswords;
};

} // namespace quillmar
