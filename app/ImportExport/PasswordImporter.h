#pragma once

#include <memory>

#include <QDateTime>
#include <QList>
#include <QString>

#include "app/ImportExport/ExistingCredential.h"
#include "app/ImportExport/FileChooser.h"
#include "app/ImportExport/ImportedPassword.h"
#include "app/ImportExport/ImportedPasswordInfo.h"

namespace quillmar {

class User;
class VaultObject;

// Reads one kind of password file. A constructor takes the whole file's bytes and throws when they
// cannot be read in its format; after that nothing fails. Safe to use on any thread.
class PasswordImporter {
public:
    // The kind of documents an importer reads, for the file chooser's filter.
    using FileType = DocumentType;

    virtual ~PasswordImporter() = default;

    // The prompt of the importer's file choice.
    virtual QString title() const = 0;
    virtual FileType fileType() const = 0;
    // The entries in file order, each with a fresh id on every call.
    virtual QList<ImportedPassword> importPasswords() const = 0;

    // Sorts the entries against the vault's items (in the caller's order). An archived entry is
    // skipped; otherwise the first matching item decides: one without a one-time-password set-up
    // while the entry has one makes the entry an update of that item, any other a duplicate. An item
    // is updated at most once: later entries matching it are duplicates, so no request carries it
    // twice nor gives it two set-ups.
    static ImportedPasswordInfo passwordInfo(
        const QList<ExistingCredential>& existing, const QList<ImportedPassword>& imported);
    // The same login: username and password equal exactly, and some address of the item has the same
    // host (ignoring letter case) as some address of the entry.
    static bool matches(const ExistingCredential& item, const ImportedPassword& entry);
    // A new, unsaved item for the entry, owned by `user`: one web usage per address, labelled with the
    // entry's title when it has one, then its one-time-password set-up; created at the entry's time
    // or `now`, updated, favourite and note when the entry has them.
    static std::shared_ptr<VaultObject> makeVaultObject(
        const User& user, const ImportedPassword& entry, const QDateTime& now);
};

} // namespace quillmar
