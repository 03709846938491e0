#pragma once

#include <memory>

#include <QFileSystemWatcher>
#include <QMutex>
#include <QSettings>

#include "platform/Settings/SettingsStore.h"

namespace quillmar::platform {

// A suite kept in one JSON file named after the suite, written through QSettings so that every process
// of the product can share it (QSettings locks the file and replaces it atomically). JSON keeps the
// stored types apart, so true, 1 and "1" stay distinct as they are in the other backends. Each write is
// flushed at once; changes written by other processes are picked up from the file and announced. The
// file is readable only by the user, and names in it that cannot be read back are neither listed nor
// announced.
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
    QVariantMap snapshotLocked() const;
    QStringList readableKeysLocked() const;
    void flushLocked();
    void watchFile();

    QString m_path;
    mutable QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
    // The contents as last announced, so that a change is announced once whoever made it.
    QVariantMap m_known;
    QFileSystemWatcher* m_watcher;
};

} // namespace quillmar::platform
