#include "platform/Settings/SettingsStoreFactory.h"

#include <QDir>
#include <QFileInfo>

#include "platform/Settings/SettingsLog.h"
#include "platform/Settings/linux/FileSettingsStore.h"
#include "platform/Settings/memory/MemorySettingsStore.h"

namespace quillmar::platform {

std::unique_ptr<SettingsStore> makeSettingsStore(const QString& suiteName)
{
    const QString directory = FileSettingsStore::defaultDirectory();
    if (!directory.isEmpty() && QDir().mkpath(directory) && QFileInfo(directory).isWritable()) {
        qCInfo(lcSettings, "Settings suite %s: file in %s", qUtf8Printable(suiteName), qUtf8Printable(directory));
        return std::make_unique<FileSettingsStore>(suiteName, directory);
    }
    qCWarning(lcSettings, "Settings suite %s: configuration directory %s is not writable; keeping it in memory",
        qUtf8Printable(suiteName), qUtf8Printable(directory));
    return std::make_unique<MemorySettingsStore>(suiteName);
}

} // namespace quillmar::platform
