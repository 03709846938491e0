#include "platform/Settings/linux/FileSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/Settings/SettingsChanges.h"
#include "platform/Settings/SettingsLog.h"
#include "platform/Settings/linux/SettingsFileFormat.h"

namespace quillmar::platform {

namespace {

bool readJson(QIODevice& device, QSettings::SettingsMap& map)
{
    std::optional<QVariantMap> contents = SettingsFileFormat::read(device.readAll());
    if (!contents) {
        return false;
    }
    map = std::move(*contents);
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    const QByteArray bytes = SettingsFileFormat::write(map);
    return device.write(bytes) == bytes.size();
}

QSettings::Format jsonFormat()
{
    static const QSettings::Format format
        = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson, Qt::CaseSensitive);
    return format;
}

} // namespace

FileSettingsStore::FileSettingsStore(QString suiteName, const QString& directory, QObject* parent)
    : SettingsStore(std::move(suiteName), parent)
    , m_path(QDir(directory).filePath(this->suiteName() + QStringLiteral(".json")))
    , m_watcher(new QFileSystemWatcher(this))
{
    makeDirectory(directory);
    m_settings = std::make_unique<QSettings>(m_path, jsonFormat());
    if (m_settings->status() == QSettings::FormatError) {
        // Reads fall back to the defaults; the next write replaces the unreadable file.
        qCWarning(lcSettings, "Settings file %s is unreadable; using defaults", qUtf8Printable(m_path));
    }
    m_known = snapshotLocked();

    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &FileSettingsStore::reload);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileSettingsStore::reload);
    m_watcher->addPath(directory);
    watchFile();
}

FileSettingsStore::~FileSettingsStore() = default;

QString FileSettingsStore::defaultDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Quillmar"));
}

bool FileSettingsStore::makeDirectory(const QString& directory)
{
    // The suite holds the user's choices about their vault, so only the user may list or read it. The
    // folder is made with that mode rather than restricted afterwards, so it is never open to others.
    if (!QFileInfo::exists(directory)) {
        QDir().mkpath(QFileInfo(directory).absolutePath());
        QDir().mkdir(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return QFileInfo(directory).isDir();
}

QVariant FileSettingsStore::rawValue(const QString& key) const
{
    QMutexLocker locker(&m_mutex);
    return m_settings->value(key);
}

void FileSettingsStore::setRawValue(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        removeValue(key);
        return;
    }
    QMutexLocker locker(&m_mutex);
    m_settings->setValue(key, value);
    flushLocked();
    const QVariant previous = m_known.value(key);
    m_known.insert(key, value);
    locker.unlock();
    if (!sameStoredValue(previous, value)) {
        Q_EMIT valueChanged(key);
    }
}

void FileSettingsStore::removeValue(const QString& key)
{
    QMutexLocker locker(&m_mutex);
    m_settings->remove(key);
    flushLocked();
    const bool known = m_known.remove(key) > 0;
    locker.unlock();
    if (known) {
        Q_EMIT valueChanged(key);
    }
}

QStringList FileSettingsStore::keys() const
{
    QMutexLocker locker(&m_mutex);
    return readableKeysLocked();
}

void FileSettingsStore::reload()
{
    QMutexLocker locker(&m_mutex);
    m_settings->sync();
    const QVariantMap current = snapshotLocked();
    const QStringList changed = changedKeys(m_known, current);
    m_known = current;
    locker.unlock();
    watchFile();
    for (const QString& key : changed) {
        Q_EMIT valueChanged(key);
    }
}

QVariantMap FileSettingsStore::snapshotLocked() const
{
    QVariantMap contents;
    for (const QString& key : readableKeysLocked()) {
        contents.insert(key, m_settings->value(key));
    }
    return contents;
}

QStringList FileSettingsStore::readableKeysLocked() const
{
    QStringList keys = m_settings->allKeys();
    keys.removeIf([](const QString& key) { return !SettingsFileFormat::isReadableKey(key); });
    return keys;
}

void FileSettingsStore::flushLocked()
{
    // QSettings replaces the file with a copy that takes the old file's permissions, so restricting
    // the old one (or creating it empty and restricted) first means the file is never readable by others.
    QFile file(m_path);
    if (!file.exists()) {
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner);
        file.close();
    }
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    m_settings->sync();
    if (m_settings->status() == QSettings::AccessError) {
        qCWarning(lcSettings, "Could not write settings file %s", qUtf8Printable(m_path));
    }
}

void FileSettingsStore::watchFile()
{
    // The file is replaced on every write, which ends a watch on it; watch it again each time.
    if (QFileInfo::exists(m_path) && !m_watcher->files().contains(m_path)) {
        m_watcher->addPath(m_path);
    }
}

} // namespace quillmar::platform
