#include "app/Composition/CoreRegistrations.h"

#include <QDBusConnection>

#include "core/VaultSessions/VaultKeyService.h"
#include "app/Proximity/AutolockMonitor.h"
#include "app/Proximity/DeviceUnlock.h"
#include "app/Proximity/GeoFenceMonitor.h"
#include "app/Proximity/LockOnWalkAway.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "core/PasswordScreens/FaviconLoader.h"
#include "core/FobCentral/FobCentralManager.h"
#include "core/Foundation/Clock.h"

#include "core/Account/AuthenticationClient.h"
#include "core/Account/BiometricAuth.h"
#include "core/Account/TwoFactorClient.h"
#include "core/Account/UserStore.h"
#include "core/Account/VaultSessionManagerProtocol.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/KeyDevices/SerialNumberStore.h"
#include "core/Analytics/AppTracker.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/DebuggingSupport.h"
#include "core/Foundation/ServiceContainer.h"
#include "app/KeyAuth/KeyAuthCentralManager.h"
#include "app/KeyAuth/KeyAuthPeripheralManager.h"
#include "app/Composition/ServiceKeys.h"
#include "core/Foundation/SleepMonitor.h"
#include "core/Networking/NetworkingClient.h"
#include "core/Networking/NetworkMonitor.h"
#include "core/Networking/WebRequestPerformer.h"
#include "core/Networking/ServerConfiguration.h"
#include "core/VaultSessions/SharedSuiteFlags.h"
#include "core/VaultSessions/SignedKeyCheck.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/CredentialIdentityStore.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultSessions/VaultStateManager.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "platform/FaviconService/FaviconService.h"
#include "platform/FaviconService/FaviconServiceFactory.h"
#include "platform/Biometrics/BiometricsFactory.h"
#include "platform/Bluetooth/BluetoothRadioFactory.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "platform/CredentialIdentities/linux/NoCredentialIdentities.h"
#include "platform/Biometrics/memory/MemoryBiometrics.h"
#include "platform/Keychain/KeychainFactory.h"
#include "platform/Location/LocationMonitorFactory.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Session/memory/ManualSleepLockEvents.h"
#include "platform/Keyboard/KeyboardFactory.h"
#include "platform/Session/SessionProbesFactory.h"
#include "platform/Session/SleepLockEventsFactory.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "platform/Settings/SettingsStoreFactory.h"
#include "platform/Settings/SettingsSuites.h"
#include "platform/Widgets/memory/RecordingWidgetCenter.h"
#include "platform/Widgets/WidgetCenter.h"

#include <QCoreApplication>
#include <QSettings>

namespace quillmar {

namespace {

// The client's monitor is the container's own `networkMonitor`, so resolving the client first also
// creates and starts the shared monitor. Each endpoint area has its own client over the one transport.
void registerNetworkClient(ServiceContainer& container)
{
    container.define(ServiceKeys::networkClient, ServiceScope::Singleton, [&container] {
        return std::make_shared<NetworkingClient>(
            std::make_shared<WebRequestPerformer>(), container.resolve(ServiceKeys::networkMonitor));
    });
    container.define(ServiceKeys::authenticationClient, ServiceScope::Singleton,
        [&container]() -> std::shared_ptr<AuthenticationWebProtocol> {
            return std::make_shared<AuthenticationClient>(container.resolve(ServiceKeys::networkClient));
        });
    container.define(
        ServiceKeys::twoFactorClient, ServiceScope::Singleton, [&container]() -> std::shared_ptr<TwoFactorWebProtocol> {
            return std::make_shared<TwoFactorClient>(container.resolve(ServiceKeys::networkClient));
        });
    container.define(
        ServiceKeys::vaultWebClient, ServiceScope::Singleton, [&container]() -> std::shared_ptr<VaultWebProtocol> {
            return std::make_shared<VaultWebClient>(container.resolve(ServiceKeys::networkClient));
        });
}

void registerNetworkMonitor(ServiceContainer& container)
{
    container.define(ServiceKeys::networkMonitor, ServiceScope::Singleton,
        []() -> std::shared_ptr<NetworkMonitoring> { return std::make_shared<NetworkMonitor>(); });
}

void registerKeychain(ServiceContainer& container)
{
    using platform::Keychain;
    const QString accessGroup = KeychainServices::DeveloperTeamId + KeychainServices::AccessGroupSuffix;
    container
        .define(ServiceKeys::keychain, ServiceScope::Singleton,
            [accessGroup] {
                return std::shared_ptr<Keychain>(
                    platform::makeKeychain(KeychainServices::Application.toString(), accessGroup));
            })
        // Unit tests never touch the desktop's keychain: they get an empty one in memory.
        .test([]() -> std::shared_ptr<Keychain> {
            return std::make_shared<platform::MemoryKeychain>(KeychainServices::Tests.toString(), std::nullopt);
        });
}

// One cache for every user, over the container's keychain (in memory under test).
void registerVaultObjectCache(ServiceContainer& container)
{
    container.define(ServiceKeys::vaultObjectCache, ServiceScope::Singleton,
        [&container] { return std::make_shared<VaultObjectCache>(container.resolve(ServiceKeys::keychain)); });
}

QString& demoIconService()
{
    static QString program;
    return program;
}

// Built on first use; without the icon service there is no loader and every icon is a letter icon.
void registerFaviconLoader(ServiceContainer& container)
{
    container.define(
        ServiceKeys::faviconLoader, ServiceScope::Singleton, [&container]() -> std::shared_ptr<FaviconLoader> {
            QStringList programs = platform::trustedIconServicePrograms();
            if (!demoIconService().isEmpty()) {
                programs.append(demoIconService());
            }
            std::shared_ptr<platform::FaviconService> service = platform::makeFaviconService(programs);
            if (!service) {
                return nullptr;
            }
            return std::make_shared<FaviconLoader>(
                std::move(service), container.resolve(ServiceKeys::keychain), FaviconLoader::defaultCacheDirectory());
        });
}

// Each resolution is a new object on a new context, so two screens never share a check.
void registerBiometricAuth(ServiceContainer& container)
{
    using platform::BiometricContext;
    container
        .define(ServiceKeys::biometricContext, ServiceScope::Unique,
            [] { return std::shared_ptr<BiometricContext>(platform::makeBiometricContext()); })
        // Unit tests never reach the machine's reader: they see a machine without one.
        .test([]() -> std::shared_ptr<BiometricContext> {
            return std::make_shared<platform::MemoryBiometrics>()->makeContext();
        });
    container.define(
        ServiceKeys::biometricAuth, ServiceScope::Unique, [&container]() -> std::shared_ptr<BiometricAuthProtocol> {
            return std::make_shared<BiometricAuth>(
                [&container] { return container.resolve(ServiceKeys::biometricContext); });
        });
}

void registerUserDefaults(ServiceContainer& container)
{
    using platform::SettingsStore;
    container
        .define(ServiceKeys::userDefaults, ServiceScope::Singleton,
            [] {
                return std::shared_ptr<SettingsStore>(
                    platform::makeSettingsStore(platform::SettingsSuites::AppGroup.toString()));
            })
        // Unit tests never touch the user's settings files: each test process starts from empty suites.
        .test([]() -> std::shared_ptr<SettingsStore> {
            return std::make_shared<platform::MemorySettingsStore>(platform::SettingsSuites::Tests.toString());
        });
}

// The settings services: the standard suite, and the shared settings and debugging switches built on
// the suites (they resolve the suites once, when they are built).
void registerSettings(ServiceContainer& container)
{
    using platform::SettingsStore;
    container
        .define(ServiceKeys::standardDefaults, ServiceScope::Singleton,
            [] {
                return std::shared_ptr<SettingsStore>(
                    platform::makeSettingsStore(platform::SettingsSuites::Standard.toString()));
            })
        .test([]() -> std::shared_ptr<SettingsStore> {
            return std::make_shared<platform::MemorySettingsStore>(platform::SettingsSuites::Standard.toString());
        });
    container.define(ServiceKeys::appSettings, ServiceScope::Singleton, [&container] {
        // Both questions go to the machine's reader each time they are asked: a throwaway check of the
        // same kind the `biometricAuth` registration builds (why the check cannot be made does not
        // matter here), and the label of that registration.
        BiometricProbe biometrics {
            [&container] {
                BiometricAuth biometricAuth([&container] { return container.resolve(ServiceKeys::biometricContext); });
                return !biometricAuth.canEvaluateDeviceOwnerWithBiometrics().has_value();
            },
            [&container] { return container.resolve(ServiceKeys::biometricAuth)->biometryTypeLabel(); },
        };
        return std::make_shared<AppSettings>(container.resolve(ServiceKeys::userDefaults),
            container.resolve(ServiceKeys::standardDefaults), std::move(biometrics));
    });
    container.define(ServiceKeys::debuggingSupport, ServiceScope::Singleton,
        [&container] { return std::make_shared<DebuggingSupport>(container.resolve(ServiceKeys::standardDefaults)); });
}

void registerSleepMonitor(ServiceContainer& container)
{
    container
        .define(ServiceKeys::sleepMonitor, ServiceScope::Singleton,
            [] { return std::make_shared<SleepMonitor>(platform::makeSleepLockEvents()); })
        // Unit tests never react to the machine's own sleep or lock screen.
        .test([] { return std::make_shared<SleepMonitor>(std::make_shared<platform::ManualSleepLockEvents>()); });
}

void registerWidgetCenter(ServiceContainer& container)
{
    using platform::WidgetCenter;
    container
        .define(ServiceKeys::widgetCenter, ServiceScope::Singleton,
            []() -> std::shared_ptr<WidgetCenter> { return std::make_shared<platform::NoWidgetCenter>(); })
        .test([]() -> std::shared_ptr<WidgetCenter> { return std::make_shared<platform::RecordingWidgetCenter>(); });
}

// One set of flags over the registered suite and widget centre, in every context.
void registerSharedSuiteFlags(ServiceContainer& container)
{
    container.define(ServiceKeys::sharedSuiteFlags, ServiceScope::Singleton, [&container] {
        return std::make_shared<SharedSuiteFlags>(
            container.resolve(ServiceKeys::userDefaults), container.resolve(ServiceKeys::widgetCenter));
    });
}

// The same tracker in every context; on Linux its analytics sink drops the events.
void registerAppTracker(ServiceContainer& container)
{
    container.define(ServiceKeys::appTracker, ServiceScope::Singleton,
        []() -> std::shared_ptr<AppTracking> { return std::make_shared<AppTracker>(); });
}

// One service for every caller, over the shared transport, cached key store and lock id.
void registerVaultKeyService(ServiceContainer& container)
{
    container.define(ServiceKeys::vaultKeyService, ServiceScope::Singleton, [&container] {
        return std::make_shared<VaultKeyService>(container.resolve(ServiceKeys::vaultWebClient),
            std::make_shared<SetupWebClient>(container.resolve(ServiceKeys::networkClient)),
            container.resolve(ServiceKeys::cachedKeyStore), container.resolve(ServiceKeys::localLockId),
            Clock::system());
    });
}

// One monitor for the process, over the shared users, settings and key notifications; the
// application makes it at start-up. Tests get a monitor that starts nothing.
void registerAutolockMonitor(ServiceContainer& container)
{
    container
        .define(ServiceKeys::autolockMonitor, ServiceScope::Singleton,
            [&container]() -> std::shared_ptr<AutolockMonitorProtocol> {
                return std::make_shared<AutolockMonitor>(container.resolve(ServiceKeys::userStore),
                    container.resolve(ServiceKeys::appSettings), NotificationCenter::defaultCenter(), Clock::system());
            })
        .test([]() { return std::make_shared<AutolockMonitorProtocol>(); });
}

// The walk-away lock and device unlock over the desktop session's probes, made once for both on
// first need; tests get services that start nothing.
void registerSessionMonitors(ServiceContainer& container)
{
    const auto shared = std::make_shared<std::optional<platform::SessionProbes>>();
    const auto probes = [shared]() -> const platform::SessionProbes& {
        if (!*shared) {
            *shared = platform::makeSessionProbes();
        }
        return **shared;
    };
    container
        .define(ServiceKeys::deviceUnlock, ServiceScope::Singleton,
            [&container, probes]() -> std::shared_ptr<DeviceUnlockProtocol> {
                return makeDeviceUnlock(container, probes());
            })
        .test([]() { return std::make_shared<DeviceUnlockProtocol>(); });
    container
        .define(ServiceKeys::lockOnWalkAway, ServiceScope::Singleton,
            [&container, probes]() -> std::shared_ptr<LockOnWalkAwayProtocol> {
                return makeLockOnWalkAway(container, probes());
            })
        .test([]() { return std::make_shared<LockOnWalkAwayProtocol>(); });
}

// The same real monitor in every context (tests included): it starts nothing by itself, reads the
// container's keychain (in memory under test) and writes the shared flags. Linux has no region
// monitoring, so its location service reports nothing.
void registerGeofenceMonitor(ServiceContainer& container)
{
    container.define(ServiceKeys::geofenceMonitor, ServiceScope::Singleton, [&container] {
        return std::make_shared<GeoFenceMonitor>(container.resolve(ServiceKeys::keychain),
            platform::makeLocationMonitor(), NotificationCenter::defaultCenter(),
            container.resolve(ServiceKeys::sharedSuiteFlags));
    });
}

void registerApplicationServices(ServiceContainer& container)
{
    registerSessionMonitors(container);
    registerAutolockMonitor(container);
    registerGeofenceMonitor(container);
}

// The device managers, over the radio and the users' store. Resolving the radio is left to
// the managers, so a start-up without devices never touches Bluetooth. `--demo` puts the simulated
// radio over the system's; tests get it always.
void registerDeviceManagers(ServiceContainer& container)
{
    container
        .define(ServiceKeys::bluetoothRadio, ServiceScope::Singleton,
            [] { return platform::makeBluetoothRadio(QDBusConnection::systemBus()); })
        .test([]() -> std::shared_ptr<platform::BluetoothRadio> {
            return std::make_shared<platform::MemoryBluetoothRadio>();
        });
    container.define(ServiceKeys::fobCentralManager, ServiceScope::Singleton,
        [&container]() -> std::shared_ptr<FobCentralManagerProtocol> {
            return std::make_shared<FobCentralManager>(container.resolve(ServiceKeys::bluetoothRadio),
                container.resolve(ServiceKeys::userStore), container.resolve(ServiceKeys::authenticationClient),
                container.resolve(ServiceKeys::localLockId), Clock::system());
        });
    // The phone-key peripheral also holds the geofence monitor: outside the safe regions it counts
    // every phone key as disabled.
    container.define(ServiceKeys::keyAuthPeripheralManager, ServiceScope::Singleton,
        [&container]() -> std::shared_ptr<KeyAuthPeripheralManagerProtocol> {
            return std::make_shared<KeyAuthPeripheralManager>(container.resolve(ServiceKeys::bluetoothRadio),
                container.resolve(ServiceKeys::userStore), container.resolve(ServiceKeys::geofenceMonitor),
                container.resolve(ServiceKeys::sharedSuiteFlags), container.resolve(ServiceKeys::standardDefaults),
                Clock::system(), NotificationCenter::defaultCenter());
        });
    container.define(ServiceKeys::keyAuthCentralManager, ServiceScope::Singleton,
        [&container]() -> std::shared_ptr<KeyAuthCentralManagerProtocol> {
            return std::make_shared<KeyAuthCentralManager>(container.resolve(ServiceKeys::bluetoothRadio),
                container.resolve(ServiceKeys::userStore), container.resolve(ServiceKeys::twoFactorClient),
                Clock::system());
        });
}

} // namespace

std::shared_ptr<LockOnWalkAwayProtocol> makeLockOnWalkAway(ServiceContainer& container, platform::SessionProbes probes)
{
    return std::make_shared<LockOnWalkAway>(container.resolve(ServiceKeys::userStore),
        container.resolve(ServiceKeys::appSettings), NotificationCenter::defaultCenter(),
        *container.resolve(ServiceKeys::sleepMonitor), Clock::system(), std::move(probes),
        container.resolve(ServiceKeys::autolockMonitor));
}

std::shared_ptr<DeviceUnlockProtocol> makeDeviceUnlock(
    ServiceContainer& container, const platform::SessionProbes& probes)
{
    return std::make_shared<DeviceUnlock>(container.resolve(ServiceKeys::userStore),
        container.resolve(ServiceKeys::appSettings), NotificationCenter::defaultCenter(),
        *container.resolve(ServiceKeys::sleepMonitor), Clock::system(), container.resolve(ServiceKeys::keychain),
        DeviceUnlock::Session {
            probes.sessionLock, probes.ioService, container.resolve(ServiceKeys::keyboard)->events });
}

void registerLocalLockId(ServiceContainer& container)
{
    container.define(ServiceKeys::localLockId, ServiceScope::Singleton,
        [&container] { return std::make_shared<LocalLockId>(container.resolve(ServiceKeys::keychain)); });
    container.define(ServiceKeys::serialNumberStore, ServiceScope::Singleton,
        [&container] { return std::make_shared<SerialNumberStore>(container.resolve(ServiceKeys::keychain)); });
    container.define(ServiceKeys::cachedKeyStore, ServiceScope::Singleton,
        [&container] { return std::make_shared<CachedKeyStore>(container.resolve(ServiceKeys::keychain)); });
}

// The accounts get the shared settings, clock and notification centre, keys that know this computer's
// lock id and the chosen key range, and their session managers from the vault session layer.
// A user who signs out leaves no item summaries behind: the store announces every account it removes
// and the cache forgets that account's entries. Wired here, so the account code never calls the vault's.
void forgetSummariesOfRemovedUsers(ServiceContainer& container, UserStore& store)
{
    const std::shared_ptr<VaultObjectCache> cache = container.resolve(ServiceKeys::vaultObjectCache);
    QObject::connect(
        &store, &UserStore::userLoggedOut, cache.get(), [target = cache.get()](const std::shared_ptr<User>& user) {
            if (user) {
                target->removeUser(user->id());
            }
        });
}

// A user who signs out leaves no live vault behind either: its manager drops the session, the key
// and the items, and the shared session map loses the user's entry, manager or not.
void endVaultsOfRemovedUsers(ServiceContainer& container, UserStore& store)
{
    const std::shared_ptr<platform::Keychain> keychain = container.resolve(ServiceKeys::keychain);
    QObject::connect(&store, &UserStore::userLoggedOut, &store, [keychain](const std::shared_ptr<User>& user) {
        if (user) {
            VaultSessionManager::endVaultOf(*user, keychain);
        }
    });
}

// Hands a manager's items to the process's AutoFill identity store.
class ManagerIdentitySink final : public VaultSessionManager::IdentitySink {
public:
    explicit ManagerIdentitySink(std::shared_ptr<CredentialIdentityStore> store)
        : m_store(std::move(store))
    {
    }
    void saveAllIdentities(const VaultSessionManager::Objects& objects) override
    {
        m_store->saveAllIdentities(objects);
    }
    void saveIdentities(const VaultSessionManager::Objects& objects) override { m_store->saveIdentities(objects); }
    void removeIdentities(const VaultSessionManager::Objects& objects) override { m_store->removeIdentities(objects); }

private:
    std::shared_ptr<CredentialIdentityStore> m_store;
};

// One manager per user, made by the user on the main thread and kept by it. Every manager of the
// process feeds the same identity store, so that only the process's first full save replaces.
// Linux has no system AutoFill store: the backend reports itself disabled.
void registerVaultSessionManager(ServiceContainer& container)
{
    const auto identities = std::make_shared<ManagerIdentitySink>(
        std::make_shared<CredentialIdentityStore>(std::make_shared<platform::NoCredentialIdentities>(), false));
    container.define(ServiceKeys::vaultSessionManager, ServiceScope::Unique,
        [&container, identities](std::shared_ptr<User> user) -> std::shared_ptr<VaultSessionManagerProtocol> {
            VaultSessionManager::Dependencies dependencies;
            dependencies.web = container.resolve(ServiceKeys::vaultWebClient);
            dependencies.twoFactor = container.resolve(ServiceKeys::twoFactorClient);
            dependencies.networkClient = container.resolve(ServiceKeys::networkClient);
            dependencies.vaultObjectCache = container.resolve(ServiceKeys::vaultObjectCache);
            dependencies.keychain = container.resolve(ServiceKeys::keychain);
            dependencies.localLockId = container.resolve(ServiceKeys::localLockId);
            dependencies.userStore = container.resolve(ServiceKeys::userStore);
            dependencies.signedKeys = container.resolve(ServiceKeys::signedKeyCheck);
            dependencies.identities = identities;
            return std::make_shared<VaultSessionManager>(user, std::move(dependencies));
        });
}

// The web service's public key: "QMPubkey.pem" beside the program, or the file that
// "SERVICE_PUBLIC_KEY_FILE" names in the configuration file (or "QUILLMAR_SERVICE_PUBLIC_KEY_FILE" in
// the environment). Read on the first check; without it only removals go through.
void registerSignedKeyCheck(ServiceContainer& container)
{
    container.define(ServiceKeys::signedKeyCheck, ServiceScope::Singleton, [] {
        const QString key = QStringLiteral("SERVICE_PUBLIC_KEY_FILE");
        const QByteArray variable = (ServerConfiguration::EnvironmentPrefix + key).toUtf8();
        QString path = qEnvironmentVariable(variable.constData());
        if (path.isEmpty()) {
            path = QSettings(ServerConfiguration::defaultFilePath(), QSettings::IniFormat).value(key).toString();
        }
        if (path.isEmpty()) {
            path = QCoreApplication::applicationDirPath() + QStringLiteral("/QMPubkey.pem");
        }
        return std::make_shared<SignedKeyCheck>(SignedKeyCheck::fromFile(path));
    });
}

// One poller for every user; made (and so started) when the application manager starts the users'
// sessions. Tests put `MockVaultStateManager` over the key.
void registerVaultStateManager(ServiceContainer& container)
{
    container.define(ServiceKeys::vaultStateManager, ServiceScope::Singleton,
        [&container]() -> std::shared_ptr<VaultStateManagerProtocol> {
            VaultStateManager::Dependencies dependencies;
            dependencies.web = container.resolve(ServiceKeys::vaultWebClient);
            dependencies.userStore = container.resolve(ServiceKeys::userStore);
            return VaultStateManager::start(std::move(dependencies));
        });
}

void registerUserStore(ServiceContainer& container)
{
    container.define(ServiceKeys::userStore, ServiceScope::Singleton, [&container] {
        UserEnvironment environment;
        environment.authentication.settings = container.resolve(ServiceKeys::userDefaults);
        environment.notifications = &NotificationCenter::defaultCenter();
        environment.keys.localLockId = container.resolve(ServiceKeys::localLockId);
        environment.keys.keyRangeOffset
            = [&container] { return container.resolve(ServiceKeys::appSettings)->RSSIThreshold(); };
        environment.makeSessionManager = [&container](User& user) -> std::shared_ptr<VaultSessionManagerProtocol> {
            try {
                return container.resolve(ServiceKeys::vaultSessionManager, user.shared_from_this());
            } catch (const ServiceContainer::ResolutionError& error) {
                QMLogger::generic().error(u"No vault session manager: %{public}@", { error });
                return nullptr;
            }
        };
        auto store = std::make_shared<UserStore>(container.resolve(ServiceKeys::keychain), environment);
        forgetSummariesOfRemovedUsers(container, *store);
        endVaultsOfRemovedUsers(container, *store);
        return store;
    });
}

// The registrations in the framework's order, each with its test builders.
void setDemoIconService(const QString& program)
{
    demoIconService() = program;
}

void registerCoreServices(ServiceContainer& container)
{
    registerNetworkClient(container);
    registerUserStore(container);
    registerKeychain(container);
    registerLocalLockId(container);
    registerVaultObjectCache(container);
    registerBiometricAuth(container);
    registerUserDefaults(container);
    registerNetworkMonitor(container);
    registerSignedKeyCheck(container);
    registerVaultSessionManager(container);
    registerVaultStateManager(container);
    registerAppTracker(container);
    // fobCentralManager: FobCentralManagerProtocol, singleton (test: MockFobCentralManager).
    registerFaviconLoader(container);
    registerSettings(container);
    registerSleepMonitor(container);
    registerWidgetCenter(container);
    registerSharedSuiteFlags(container);
    registerVaultKeyService(container);
    registerApplicationServices(container);
    registerDeviceManagers(container);
    // The browser bridge's managers and the keyboard they type with.
    registerBridgeServices(container);
}

} // namespace quillmar
