// The shared settings file, which every process of the product and the user can write. Whatever
// the store lists can be read; values read from a file, written to a new suite and read again from
// its file, are the same values under the same names.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Settings/SettingsChanges.h"
#include "platform/Settings/linux/FileSettingsStore.h"
#include "fuzz/FuzzSupport.h"

using namespace quillmar;
using quillmar::platform::FileSettingsStore;

namespace {

QTemporaryDir* folder = nullptr;
int suiteCount = 0;

// A suite name used once: the settings library caches files by name.
QString freshSuite()
{
    return QStringLiteral("suite%1").arg(++suiteCount);
}

QString writeSuiteFile(const QString& suite, const QByteArray& contents)
{
    const QString path = QDir(folder->path()).filePath(suite + QStringLiteral(".json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size()) {
        std::abort();
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUp();
    folder = new QTemporaryDir;
    return folder->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString suite = freshSuite();
    const QString path = writeSuiteFile(suite, fuzz::bytes(data, size));
    QVariantMap read;
    {
        FileSettingsStore store(suite, folder->path());
        for (const QString& key : store.keys()) {
            const QVariant value = store.rawValue(key);
            fuzz::require(value.isValid(), "a listed name can be read");
            read.insert(key, value);
        }
    }
    QFile::remove(path);

    const QString copySuite = freshSuite();
    {
        FileSettingsStore copy(copySuite, folder->path());
        for (auto it = read.cbegin(); it != read.cend(); ++it) {
            copy.setRawValue(it.key(), it.value());
        }
    }
    {
        FileSettingsStore reread(copySuite, folder->path());
        const QStringList keys = reread.keys();
        fuzz::require(QSet<QString>(keys.cbegin(), keys.cend()) == QSet<QString>(read.keyBegin(), read.keyEnd()),
            "written names read back");
        for (auto it = read.cbegin(); it != read.cend(); ++it) {
            fuzz::require(platform::sameStoredValue(reread.rawValue(it.key()), it.value()), "written values read back");
        }
    }
    QFile::remove(QDir(folder->path()).filePath(copySuite + QStringLiteral(".json")));
    return 0;
}
