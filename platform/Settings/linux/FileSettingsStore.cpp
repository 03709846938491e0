#include "platform/Settings/linux/FileSettingsStore.h"

#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include "base/FileReplacement.h"
#include "platform/Settings/SettingsChanges.h"
#include "platform/Settings/SettingsLog.h"
#include "platform/Settings/linux/SettingsFileFormat.h"

namespace quillmar::platform {

namespace {

// How long a write waits for another process's write of the same suite.
constexpr int LockWaitMs = 5000;

// The name a lookup uses, as the settings library has always normalised it: no empty, leading or
// trailing part, so "/a//b/" is "a/b".
QString normalisedKey(const QString& key)
{
    return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

} // namespace

FileSettingsStore::FileSettingsStore(QString suiteName, const QString& directory, QObject* parent)
    : SettingsStore(std::move(suiteName), parent)
    , m_path(QDir(directory).filePath(this->suiteName() + QStringLiteral(".json")))
    , m_watcher(new QFileSystemWatcher(this))
{
    makeDirectory(directory);
    m_contents = readForUse();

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
    return m_contents.value(normalisedKey(key));
}

void FileSettingsStore::setRawValue(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        removeValue(key);
        return;
    }
    const QString name = normalisedKey(key);
    if (name.isEmpty()) {
        return;
    }
    write(name, [&name, &value](QVariantMap& contents) { contents.insert(name, value); });
}

void FileSettingsStore::removeValue(const QString& key)
{
    const QString name = normalisedKey(key);
    if (name.isEmpty()) {
        return;
    }
    // The name goes with the names below it ("name/..."), as the settings library has always removed.
    write(name, [&name](QVariantMap& contents) {
        const QString below = name + u'/';
        contents.removeIf([&](const auto& entry) { return entry.key() == name || entry.key().startsWith(below); });
    });
}

QStringList FileSettingsStore::keys() const
{
    QMutexLocker locker(&m_mutex);
    return SettingsFileFormat::readableContents(m_contents).keys();
}

void FileSettingsStore::reload()
{
    const QVariantMap current = readForUse();
    QMutexLocker locker(&m_mutex);
    const QVariantMap before = std::exchange(m_contents, current);
    locker.unlock();
    watchFile();
    announce(before, current);
}

FileSettingsStore::FileContents FileSettingsStore::readFile() const
{
    QFile file(m_path);
    if (!file.exists()) {
        return { FileState::absent, {}, {}, {} };
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return { FileState::forbidden, {}, {}, file.errorString() };
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return { FileState::forbidden, {}, {}, file.errorString() };
    }
    std::optional<QVariantMap> values = SettingsFileFormat::read(bytes);
    if (!values) {
        return { FileState::malformed, {}, bytes, QStringLiteral("not a JSON object") };
    }
    return { FileState::read, std::move(*values), bytes, {} };
}

QVariantMap FileSettingsStore::readForUse() const
{
    FileContents file = readFile();
    if (file.state == FileState::malformed || file.state == FileState::forbidden) {
        // Reads fall back to the defaults; the next write replaces a malformed file.
        qCWarning(lcSettings, "Settings file %s is unreadable (%s); using defaults", qUtf8Printable(m_path),
            qUtf8Printable(file.problem));
    }
    return std::move(file.values);
}

void FileSettingsStore::write(const QString& key, const std::function<void(QVariantMap&)>& change)
{
    QMutexLocker locker(&m_mutex);
    const auto notWritten = [this, &key](const QString& why) {
        // The name only: a value may be anything the user chose.
        qCWarning(lcSettings,
            "Could not write %s to settings file %s: %s; the file and every setting stay as they were",
            qUtf8Printable(key), qUtf8Printable(m_path), qUtf8Printable(why));
    };
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(LockWaitMs)) {
        notWritten(lock.error() == QLockFile::LockFailedError ? QStringLiteral("another process holds its lock")
                                                              : QStringLiteral("its lock cannot be made"));
        return;
    }
    // What another process wrote since this one last read stays.
    FileContents file = readFile();
    if (file.state == FileState::forbidden) {
        // Replacing it would lose what it holds, which this process cannot see.
        notWritten(file.problem);
        return;
    }
    QVariantMap contents = std::move(file.values);
    change(contents);
    const QByteArray bytes = SettingsFileFormat::write(contents);
    if (file.state == FileState::read && bytes == file.bytes) {
        // Nothing to write; what another process wrote is still announced.
    } else if (const std::optional<QString> failure = FileReplacement::write(m_path, bytes, FileReaders::owner)) {
        notWritten(*failure);
        return;
    }
    lock.unlock();
    const QVariantMap before = std::exchange(m_contents, contents);
    locker.unlock();
    announce(before, contents);
}

void FileSettingsStore::announce(const QVariantMap& before, const QVariantMap& after)
{
    const QStringList changed
        = changedKeys(SettingsFileFormat::readableContents(before), SettingsFileFormat::readableContents(after));
    for (const QString& key : changed) {
        Q_EMIT valueChanged(key);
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
