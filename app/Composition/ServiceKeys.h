#pragma once

#include "core/Foundation/ServiceContainer.h"

namespace quillmar {

class AppSettings;
class DebuggingSupport;
class SharedSuiteFlags;
class SignedKeyCheck;
class SleepMonitor;
class AppTracking;
class BiometricAuthProtocol;

namespace platform {
struct KeyboardFacilities;
class BluetoothRadio;
class Keychain;
class SettingsStore;
class BiometricContext;
class WidgetCenter;
} // namespace platform

class NetworkingClient;
class NetworkMonitoring;
class AuthenticationWebProtocol;
class TwoFactorWebProtocol;
class VaultWebProtocol;
class LocalLockId;
class KeyboardEmulator;
class PinAttemptLimiter;
class SerialNumberStore;
class CachedKeyStore;
class User;
class UserStore;
class VaultSessionManagerProtocol;
class VaultObjectCache;
class FaviconLoader;
class VaultKeyService;
class DeviceUnlockProtocol;
class LockOnWalkAwayProtocol;
class AutolockMonitorProtocol;
class WebSocketManagerProtocol;
class VaultStateManagerProtocol;
class FobCentralManagerProtocol;
class KeyAuthPeripheralManagerProtocol;
class KeyAuthCentralManagerProtocol;
class GeoFenceMonitor;

// The keys of the framework's registrations, each with the type a resolution yields. Declared here
// once; CoreRegistrations.cpp gives each its builder, scope and test replacements.
namespace ServiceKeys {

// The transport every endpoint area sends through.
inline constexpr ServiceKey<NetworkingClient> networkClient { u"networkClient" };
// The accounts signed in on this computer; one per process.
inline constexpr ServiceKey<UserStore> userStore { u"userStore" };
// A new vault session manager for the given account; each account asks once and keeps it. Defined by
// the vault session layer.
inline constexpr ServiceKey<VaultSessionManagerProtocol, std::shared_ptr<User>> vaultSessionManager {
    u"vaultSessionManager"
};
// The check of recipients' public keys against the web service's own key; one per process, so the
// service key is read once.
inline constexpr ServiceKey<SignedKeyCheck> signedKeyCheck { u"signedKeyCheck" };
// Polls every user's vault state; one per process, and its first resolution starts the polling.
inline constexpr ServiceKey<VaultStateManagerProtocol> vaultStateManager { u"vaultStateManager" };
// This computer's id as a lock, one reader of its keychain item for everyone.
inline constexpr ServiceKey<LocalLockId> localLockId { u"localLockId" };
// Per account, the serial of its key and the key data it brought, kept for later pairings; one of each
// per process, so that every writer of the keychain items goes through the same store.
inline constexpr ServiceKey<SerialNumberStore> serialNumberStore { u"serialNumberStore" };
inline constexpr ServiceKey<CachedKeyStore> cachedKeyStore { u"cachedKeyStore" };
inline constexpr ServiceKey<AuthenticationWebProtocol> authenticationClient { u"authenticationClient" };
inline constexpr ServiceKey<TwoFactorWebProtocol> twoFactorClient { u"twoFactorClient" };
inline constexpr ServiceKey<VaultWebProtocol> vaultWebClient { u"vaultWebClient" };
inline constexpr ServiceKey<platform::Keychain> keychain { u"keychain" };
// Every user's item summaries, kept in the keychain for the home screen and the user-name suggestions.
inline constexpr ServiceKey<VaultObjectCache> vaultObjectCache { u"vaultObjectCache" };
// The website icons of the process; null without the icon service (items show letter icons).
inline constexpr ServiceKey<FaviconLoader> faviconLoader { u"faviconLoader" };
// The application-group suite; null when a test context leaves it out.
inline constexpr ServiceKey<platform::SettingsStore> userDefaults { u"userDefaults" };
// The standard suite of the product's processes.
inline constexpr ServiceKey<platform::SettingsStore> standardDefaults { u"standardDefaults" };
inline constexpr ServiceKey<AppSettings> appSettings { u"appSettings" };
inline constexpr ServiceKey<DebuggingSupport> debuggingSupport { u"debuggingSupport" };
inline constexpr ServiceKey<NetworkMonitoring> networkMonitor { u"networkMonitor" };
// Sleep, wake, display and lock-screen events.
inline constexpr ServiceKey<SleepMonitor> sleepMonitor { u"sleepMonitor" };
inline constexpr ServiceKey<AppTracking> appTracker { u"appTracker" };
// New at every resolution, each on a context of its own.
inline constexpr ServiceKey<BiometricAuthProtocol> biometricAuth { u"biometricAuth" };
// A new context on the machine's biometric reader at every resolution.
inline constexpr ServiceKey<platform::BiometricContext> biometricContext { u"biometricContext" };
// The desktop's widgets that read the application-group flags.
inline constexpr ServiceKey<platform::WidgetCenter> widgetCenter { u"widgetCenter" };
// The application-group flags other processes read, over `userDefaults` and `widgetCenter`.
inline constexpr ServiceKey<SharedSuiteFlags> sharedSuiteFlags { u"sharedSuiteFlags" };
// Fetches, unwraps and hands on users' vault keys; one for the process.
inline constexpr ServiceKey<VaultKeyService> vaultKeyService { u"vaultKeyService" };

// The application's long-lived services, made (and so started) by the application at launch, in the
// order deviceUnlock, lockOnWalkAway, websocketManager, legacyWebsocketManager, autolockMonitor.
inline constexpr ServiceKey<DeviceUnlockProtocol> deviceUnlock { u"deviceUnlock" };
inline constexpr ServiceKey<LockOnWalkAwayProtocol> lockOnWalkAway { u"lockOnWalkAway" };
inline constexpr ServiceKey<WebSocketManagerProtocol> websocketManager { u"websocketManager" };
inline constexpr ServiceKey<WebSocketManagerProtocol> legacyWebsocketManager { u"legacyWebsocketManager" };
inline constexpr ServiceKey<AutolockMonitorProtocol> autolockMonitor { u"autolockMonitor" };
// The session's keyboard, one for the process: what types, the layout, the access to the keyboard and
// its events (a recording one under test). A keyboard puts back at its start what a crashed typing
// left changed; made once, it never mistakes a running text's changes for such.
inline constexpr ServiceKey<platform::KeyboardFacilities> keyboard { u"keyboard" };
// Types into the session's focused window; one for the process, over `keyboard`.
inline constexpr ServiceKey<KeyboardEmulator> keyboardEmulator { u"keyboardEmulator" };
// The wrong two-factor PINs browser extensions sent, counted for both bridges together; one for the
// process, in memory.
inline constexpr ServiceKey<PinAttemptLimiter> pinAttemptLimiter { u"pinAttemptLimiter" };
// This computer's Bluetooth adapter, which the device managers are made over: the simulated radio
// in demo mode and under test.
inline constexpr ServiceKey<platform::BluetoothRadio> bluetoothRadio { u"bluetoothRadio" };
// The managers the users' devices need, made on demand by the application manager.
inline constexpr ServiceKey<FobCentralManagerProtocol> fobCentralManager { u"fobCentralManager" };
inline constexpr ServiceKey<KeyAuthPeripheralManagerProtocol> keyAuthPeripheralManager { u"keyAuthPeripheralManager" };
inline constexpr ServiceKey<KeyAuthCentralManagerProtocol> keyAuthCentralManager { u"keyAuthCentralManager" };
// The user's safe regions and where this computer stands in them; one per process, made by its first
// user (the phone-key peripheral manager, the lock screens). The real monitor in every context.
inline constexpr ServiceKey<GeoFenceMonitor> geofenceMonitor { u"geofenceMonitor" };

} // namespace ServiceKeys

} // namespace quillmar
