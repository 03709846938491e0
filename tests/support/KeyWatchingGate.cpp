#include "tests/support/KeyWatchingGate.h"

#include "core/Account/User.h"
#include "core/KeyDevices/KeyDeviceKeys.h"
#include "platform/Biometrics/memory/MemoryBiometrics.h"
#include "platform/Session/memory/ManualSleepLockEvents.h"

namespace quillmar::test {

PasswordProtectedViewModel::Dependencies gateDependencies(std::shared_ptr<UserStore> store,
    std::shared_ptr<NetworkingClient> network, std::shared_ptr<platform::SettingsStore> settings,
    std::shared_ptr<platform::MemoryBiometrics> reader, Clock& clock, std::shared_ptr<SleepMonitor> sleepMonitor)
{
    PasswordProtectedViewModel::Dependencies dependencies;
    dependencies.userStore = std::move(store);
    dependencies.networkClient = std::move(network);
    dependencies.sleepMonitor = sleepMonitor
        ? std::move(sleepMonitor)
        : std::make_shared<SleepMonitor>(std::make_shared<platform::ManualSleepLockEvents>());
    dependencies.settings = std::move(settings);
    dependencies.makeBiometricAuth
        = [reader] { return std::make_shared<BiometricAuth>([reader] { return reader->makeContext(); }); };
    dependencies.makeBiometricContext = [reader] { return reader->makeContext(); };
    dependencies.clock = &clock;
    return dependencies;
}

ObservationToken handKeyRangesToGate(
    NotificationCenter& center, PasswordProtectedViewModel& gate, std::shared_ptr<User> user)
{
    return center.observe(
        KeyDeviceKeys::keyRangeUpdated, &gate, [&gate, user = std::move(user)](const Notification& notification) {
            gate.keyRangeUpdated(user, notification.object);
        });
}

} // namespace quillmar::test
