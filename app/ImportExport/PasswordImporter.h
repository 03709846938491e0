#pragma once

#include <memory>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include "app/ImportExport/ExistingCredential.h"
#include "app/ImportExport/FileChooser.h"
#include "app/ImportExport/ImportedPassword.h"
#include "app/ImportExport/ImportedPasswordInfo.h"
#include "core/Foundation/DecodingError.h"

namespace quillmar {

class User;
class VaultObject;
class VaultUser;

// A password file's text parsed as JSON, for the importers of JSON files, which take it over.
struct ParsedJSON {
    QJsonValue json;

    // The array's items decoded in order, each item's JSON let go of once it is decoded, so that the
    // parsed text and what it decodes to are never both held whole. A failure names the index.
    template <typename T, typename Decode> static QList<T> decodeEach(QJsonArray array, Decode decode)
    {
        QList<T> values;
        values.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            try {
                values.append(decode(array.at(i)));
            } catch (const DecodingError& error) {
                throw error.prefixed(QStringLiteral("Index %1").arg(i));
            }
            array.replace(i, QJsonValue());
        }
        return values;
    }
};

// Reads one kind of password file. A constructor takes the whole file's bytes and throws when they
// cannot be read in its format; after that nothing fails. Safe to use on any thread.
class PasswordImporter {
public:
    // The kind of documents an importer reads, for the file chooser's filter.
    using FileType = DocumentType;

    // The largest password file read, and the most entries (data rows of a CSV file) taken from one:
    // past either the file is refused whole, so that an import's memory stays bounded. Every entry
    // is held until the summary is shown and its item comes back with the reload that ends the
    // import: a file at these limits costs the program about 250 MB more than the vault it leaves,
    // and that vault stays within the size the program is built to hold.
    static constexpr qint64 MaxFileBytes = 32 * 1024 * 1024;
    static constexpr qsizetype MaxEntries = 100'000;
    // A JSON file is parsed whole before its entries are read, at about four times its size in
    // memory, so it gets half the room of a CSV file, which is read a row at a time.
    static constexpr qint64 MaxJsonFileBytes = MaxFileBytes / 2;
    // The longest cell of a CSV file: a note of a thousand lines is still far shorter, while a single
    // cell of many MiB would cost several times its size on its way into the vault.
    static constexpr qsizetype MaxCellBytes = 1024 * 1024;

    virtual ~PasswordImporter() = default;

    // The prompt of the importer's file choice.
    virtual QString title() const = 0;
    virtual FileType fileType() const = 0;
    // The entries in file order, each with a fresh id on every call.
    virtual QList<ImportedPassword> importPasswords() const = 0;
    // The same, handed over rather than copied where the importer holds them: the importer is spent.
    virtual QList<ImportedPassword> takePasswords() { return importPasswords(); }

    // Sorts the entries against the vault's items (in the caller's order). An entry with neither a
    // website (an address with more than white space) nor a password is skipped, and so is an archived
    // one; otherwise the first matching item decides: one without a one-time-password set-up
    // while the entry has one makes the entry an update of that item, any other a duplicate. An item
    // is updated at most once: later entries matching it are duplicates, so no request carries it
    // twice nor gives it two set-ups.
    static ImportedPasswordInfo passwordInfo(
        const QList<ExistingCredential>& existing, const QList<ImportedPassword>& imported);
    // The same, moving the entries into the lists; the new entries keep the given list's storage, so
    // that a large file's entries are not held twice.
    static ImportedPasswordInfo passwordInfo(
        const QList<ExistingCredential>& existing, QList<ImportedPassword>&& imported);
    // The same login: username and password equal exactly, and some address of the item has the same
    // host (ignoring letter case) as some address of the entry.
    static bool matches(const ExistingCredential& item, const ImportedPassword& entry);
    // Whether the entry has a website or a password.
    static bool hasLogin(const ImportedPassword& entry);
    // A new, unsaved item for the entry, owned by `user`: one web usage per address, labelled with the
    // entry's title when it has one, then its one-time-password set-up; created at the entry's time
    // or `now`, updated, favourite and note when the entry has them.
    static std::shared_ptr<VaultObject> makeVaultObject(
        const User& user, const ImportedPassword& entry, const QDateTime& now);
    // The same for the owner's entry `owner` (the user's id, e-mail and name): safe on any thread.
    static std::shared_ptr<VaultObject> makeVaultObject(
        const VaultUser& owner, const ImportedPassword& entry, const QDateTime& now);
};

} // namespace quillmar
