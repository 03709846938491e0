#pragma once

#include <functional>
#include <optional>

#include <QFileSystemWatcher>
#include <QMutex>
#include <QVariantMap>

#include "platform/Settings/SettingsStore.h"

namespace quillmar::platform {

// A suite kept in one JSON file named after the suite, shared by every process of the product: a write
// takes the file's lock (`<file>.lock`, as every writer of the suite does), reads the file as it is
// then, changes the one name and replaces the file whole, so that what another process wrote meanwhile
// stays. JSON keeps the stored types apart, so true, 1 and "1" stay distinct as they are in the other
// backends. Each write is flushed at once; a write that fails (a full disk) leaves the file and every
// value as they were and is logged. Changes written by other processes are picked up from the file and
// announced. The file is readable only by the user, and names in it that cannot be read back are
// neither listed nor announced. A file that cannot be read (malformed or forbidden) reads as the
// defaults and is logged; a malformed one is replaced by the next write, a forbidden one is left alone.
class FileSettingsStore : public SettingsStore {
    Q_OBJECT

public:
    FileSettingsStore(QString suiteName, const QString& directory, QObject* parent = nullptr);
    ~FileSettingsStore() override;

    // "Quillmar" in the user's configuration directory, shared by every process of the product.
    static QString defaultDirectory();

    // Makes `directory` (and any missing parent) if it does not exist, the directory itself readable
    // only by the user; an existing directory keeps its mode. True when the directory exists afterwards.
    static bool makeDirectory(const QString& directory);

    QString filePath() const { return m_path; }

    QVariant rawValue(const QString& key) const override;
    void setRawValue(const QString& key, const QVariant& value) override;
    void removeValue(const QString& key) override;
    QStringList keys() const override;

    // Re-reads the file and announces the keys whose values another writer changed. Runs by itself
    // when the file changes; callable directly where no event loop runs.
    void reload();

private:
    enum class FileState { read, absent, malformed, forbidden };
    struct FileContents {
        FileState state;
        QVariantMap values;
        QByteArray bytes;
        QString problem;
    };

    FileContents readFile() const;
    // The file's names and values as this process should see them: empty where it cannot be read,
    // which is logged.
    QVariantMap readForUse() const;
    // Changes the file under its lock, as `change` changes its contents; announces what changed.
    void write(const QString& key, const std::function<void(QVariantMap&)>& change);
    void announce(const QVariantMap& before, const QVariantMap& after);
    void watchFile();

    QString m_path;
    mutable QMutex m_mutex;
    // The file's names and values as last read or written, unreadable names included (a write keeps
    // them).
    QVariantMap m_contents;
    QFileSystemWatcher* m_watcher;
};

} // namespace quillmar::platform
