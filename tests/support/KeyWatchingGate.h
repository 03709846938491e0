#pragma once

#include <memory>

#include "core/Foundation/NotificationCenter.h"
#include "core/PasswordEditing/PasswordProtectedViewModel.h"

namespace quillmar {
class Clock;
class NetworkingClient;
class User;
class UserStore;
namespace platform {
class MemoryBiometrics;
class SettingsStore;
} // namespace platform
} // namespace quillmar

namespace quillmar::test {

// What the password gate's model needs, on a test's clock, biometric reader and web client; without a
// sleep monitor, one on sleep events that never come.
PasswordProtectedViewModel::Dependencies gateDependencies(std::shared_ptr<UserStore> store,
    std::shared_ptr<NetworkingClient> network, std::shared_ptr<platform::SettingsStore> settings,
    std::shared_ptr<platform::MemoryBiometrics> reader, Clock& clock, std::shared_ptr<SleepMonitor> sleepMonitor = {});

// Hands every range change of a key to the gate, for `user`, as the gate's screen does.
ObservationToken handKeyRangesToGate(
    NotificationCenter& center, PasswordProtectedViewModel& gate, std::shared_ptr<User> user);

} // namespace quillmar::test
