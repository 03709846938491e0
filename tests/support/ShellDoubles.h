#pragma once

#include <memory>

#include <QStringList>

#include "app/Composition/ServiceKeys.h"
#include "core/Foundation/ServiceContainer.h"
#include "tests/support/MockAutolockMonitor.h"
#include "tests/support/MockDeviceUnlock.h"
#include "tests/support/MockFobCentralManager.h"
#include "tests/support/MockKeyAuthCentralManager.h"
#include "tests/support/MockKeyAuthPeripheralManager.h"
#include "tests/support/MockLockOnWalkAway.h"
#include "tests/support/MockVaultStateManager.h"
#include "tests/support/MockWebsocketManager.h"

namespace quillmar::test {

// The application's long-lived services and device managers as doubles, over the same keys (each
// stays a singleton). `made` lists the keys in the order their doubles were built, which is the
// order the services would have started in.
struct ShellDoubles {
    std::shared_ptr<QStringList> made = std::make_shared<QStringList>();

    template <typename Double, typename Service>
    void install(ServiceContainer& container, const ServiceKey<Service>& key) const
    {
        container.override(key, [made = made, name = key.name.toString()]() -> std::shared_ptr<Service> {
            made->append(name);
            return std::make_shared<Double>();
        });
    }

    // Installs every double; returns `*this` for chaining in a fixture.
    const ShellDoubles& installAll(ServiceContainer& container) const
    {
        install<MockDeviceUnlock>(container, ServiceKeys::deviceUnlock);
        install<MockLockOnWalkAway>(container, ServiceKeys::lockOnWalkAway);
        install<MockWebsocketManager>(container, ServiceKeys::websocketManager);
        install<MockWebsocketManager>(container, ServiceKeys::legacyWebsocketManager);
        install<MockAutolockMonitor>(container, ServiceKeys::autolockMonitor);
        install<MockFobCentralManager>(container, ServiceKeys::fobCentralManager);
        install<MockKeyAuthPeripheralManager>(container, ServiceKeys::keyAuthPeripheralManager);
        install<MockKeyAuthCentralManager>(container, ServiceKeys::keyAuthCentralManager);
        install<MockVaultStateManager>(container, ServiceKeys::vaultStateManager);
        return *this;
    }
};

} // namespace quillmar::test
