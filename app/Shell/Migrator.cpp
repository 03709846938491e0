#include "app/Shell/Migrator.h"

#include "core/Account/UserStore.h"
#include "core/Foundation/AppSettings.h"
#include "core/KeyDevices/Key.h"

namespace quillmar {

void Migrator::migrate() const
{
    if (!userStore || !appSettings) {
        return;
    }
    const QList<std::shared_ptr<Key>> keys = userStore->allKeys();
    for (const std::shared_ptr<Key>& key : keys) {
        if (key->lockOnWalkAway().value_or(false)) {
            appSettings->setLockOnWalkAway(true);
            break;
        }
    }
    for (const std::shared_ptr<Key>& key : keys) {
        if (key->deviceUnlock().value_or(false)) {
            appSettings->setDeviceUnlock(true);
            break;
        }
    }
}

} // namespace quillmar
