#pragma once

#include <memory>
#include <optional>
#include <variant>

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "app/ImportExport/ImportedPasswordInfo.h"
#include "app/ImportExport/ImportedVaultObjectInfo.h"
#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

class Clock;
class FileChooser;
class PasswordImporter;
class User;
class VaultObject;
class VaultSessionManager;

// One import of a password file into one user's vault, for the import screen. Reading, parsing and
// sorting run on a worker thread over copies of the vault's logins; a worker thread converts and seals
// the new entries in slices, the next while the one before is sent, and the main thread sends them
// one request after another, then the missing one-time-password set-ups, in requests of at most 100
// items, and has the vault reloaded. The running import holds the model, so closing the screen does not
// stop it. Main thread.
class ImportPasswordViewModel : public QObject, public std::enable_shared_from_this<ImportPasswordViewModel> {
    Q_OBJECT

public:
    enum class PasswordFileType { csv, quillmarJSON, dashlineJSON };

    struct Imported {
        std::variant<ImportedPasswordInfo, ImportedVaultObjectInfo> info;
        QString path;
    };
    struct Error {
        QString message;
    };
    struct SelectFile { };
    struct Importing { };
    using State = std::variant<Imported, Error, SelectFile, Importing>;

    struct Services {
        std::shared_ptr<FileChooser> chooser;
        Clock* clock = nullptr;
    };

    static constexpr qsizetype ChunkSize = 100;

    ImportPasswordViewModel(std::shared_ptr<User> user, Services services);
    ~ImportPasswordViewModel() override;

    // The texts the file-type picker shows, in the picker's order.
    static QList<PasswordFileType> allFileTypes();
    static QString rawValue(PasswordFileType type);
    static std::optional<PasswordFileType> fromRawValue(const QString& text);
    // The importer for a file's bytes; throws what it throws. Any thread.
    static std::unique_ptr<PasswordImporter> makeImporter(
        PasswordFileType type, const QByteArray& data, const QDateTime& now);

    // The entries of a password file, read with the type's importer. Throws what the importer throws,
    // a file error, and PasswordImporterError `tooLarge` or `tooManyEntries` for a file past
    // PasswordImporter's limits, which is refused before it is read whole. Any thread.
    static QList<ImportedPassword> readPasswordFile(const QString& path, PasswordFileType type, const QDateTime& now);
    // Why the summary's skipped entries were skipped, for the summary; empty when none were.
    static QString skippedReason(const ImportedPasswordInfo& info);

    const State& state() const { return m_state; }
    // The screen's writes: an error after a failed file choice, the file choice again on "Retry".
    void setState(State state);
    // Items sent to the vault so far, of those to send.
    qsizetype sent() const { return m_sent; }
    qsizetype toSend() const { return m_toSend; }

    // Asks for a file of the type's kind and imports it; a cancelled choice changes nothing.
    void chooseFile(PasswordFileType type);
    // Starts the import and returns; its failure becomes the `Error` state.
    void startImport(const QString& path, PasswordFileType type);
    QCoro::Task<> runImport(QString path, PasswordFileType type);
    // After the summary: removes the file (an ordinary delete) when asked to and the summary is of
    // passwords; a failed removal is only logged.
    void finish(bool deletePasswordFile);

Q_SIGNALS:
    void stateChanged();
    void progressChanged();

private:
    QCoro::Task<> choose(PasswordFileType type);
    QCoro::Task<QList<std::shared_ptr<VaultObject>>> existingItems(VaultSessionManager& manager);
    // Appends the items the service confirmed it created to `made` as each request returns.
    QCoro::Task<> create(
        VaultSessionManager& manager, QList<ImportedPassword> entries, QList<std::shared_ptr<VaultObject>>& made);
    QCoro::Task<> update(VaultSessionManager& manager, const ImportedPasswordInfo& info);
    void addSent(qsizetype count);

    std::shared_ptr<User> m_user;
    Services m_services;
    State m_state = SelectFile {};
    qsizetype m_sent = 0;
    qsizetype m_toSend = 0;
};

} // namespace quillmar
