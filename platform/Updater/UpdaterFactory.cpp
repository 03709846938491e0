#include "platform/Updater/UpdaterFactory.h"

#include <QLoggingCategory>

#include "platform/Updater/linux/PackagedUpdater.h"

Q_LOGGING_CATEGORY(lcUpdater, "com.quillmar.quillmarGo.Updater")

namespace quillmar::platform {

std::unique_ptr<Updater> makeUpdater()
{
    qCInfo(lcUpdater, "Updater: none; the system's package manager brings new versions");
    return std::make_unique<PackagedUpdater>();
}

} // namespace quillmar::platform
