#include "platform/Settings/SettingsStoreFactory.h"

#include <QFileInfo>

#include "platform/Settings/SettingsLog.h"
#include "platform/Settings/linux/FileSettingsStore.h"
#include "platform/Settings/memory/MemorySettingsStore.h"

namespace quillmar::platform {

std::unique_ptr<SettingsStore> makeSettingsStore(const QString& suiteName)
{
    return makeSettingsStore(suiteName, FileSettingsStore::defaultDirectory());
}

std::unique_ptr<SettingsStore> makeSettingsStore(const QString& suiteName, const QString& directory)
{
    if (!directory.isEmpty() && FileSettingsStore::makeDirectory(directory) && QFileInfo(directory).isWritable()) {
        qCInfo(lcSettings, "Settings suite %s: file in %s", qUtf8Printable(suiteName), qUtf8Printable(directory));
        return std::make_unique<FileSettingsStore>(suiteName, directory);
    }
    qCWarning(lcSettings, "Settings suite %s: configuration directory %s is not writable; keeping it in memory",
        qUtf8Printable(suiteName), qUtf8Printable(directory));
    return std::make_unique<MemorySettingsStore>(suiteName);
}

} // namespace quillmar::platform
