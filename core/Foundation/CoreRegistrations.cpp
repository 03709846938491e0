#include "core/Foundation/CoreRegistrations.h"

#include "core/Foundation/ServiceContainer.h"
#include "core/Foundation/ServiceKeys.h"
#include "platform/Keychain/KeychainFactory.h"
#include "platform/Keychain/memory/MemoryKeychain.h"

namespace quillmar {

namespace {

void registerKeychain(ServiceContainer& container)
{
    using platform::Keychain;
    const QString accessGroup = KeychainServices::DeveloperTeamId + KeychainServices::AccessGroupSuffix;
    container
        .define(ServiceKeys::keychain, ServiceScope::Singleton,
            [accessGroup] { return platform::makeKeychain(KeychainServices::Application.toString(), accessGroup); })
        // Unit tests never touch the desktop's keychain: they get an empty one in memory.
        .test([]() -> std::shared_ptr<Keychain> {
            return std::make_shared<platform::MemoryKeychain>(KeychainServices::Tests.toString(), std::nullopt);
        })
        .preview([] { return platform::makeKeychain(KeychainServices::Preview.toString(), std::nullopt); });
}

} // namespace

// The registrations in the framework's order. Services whose subsystems are not built yet have their
// slot marked; each is added here, in its slot, with its test and preview builders.
void registerCoreServices(ServiceContainer& container)
{
    // networkClient: NetworkingClient, singleton (preview: a client that never reaches the network).
    // userStore: UserStore, singleton (preview: a store holding the preview users).
    registerKeychain(container);
    // vaultObjectCache: VaultObjectCache, singleton.
    // biometricAuth: BiometricAuthProtocol, new each time (preview: MockBiometricAuth "Mock Biometirc").
    // userDefaults: the suite "group.com.Quillmar.CredProvider", singleton (test: "com.quillmar.quillmarGoTests").
    // networkMonitor: NetworkMonitoring, singleton.
    // vaultSessionManager: VaultSessionManager given a User, new each time (test and preview: MockVaultSessionManager).
    // vaultStateManager: VaultStateManagerProtocol, singleton (test and preview: MockVaultStateManager).
    // appTracker: AppTracking, singleton.
    // fobCentralManager: FobCentralManagerProtocol, singleton (test and preview: MockFobCentralManager).
    // faviconLoader: FaviconLoader, singleton.
}

} // namespace quillmar
