#pragma once

#include <functional>
#include <memory>

namespace quillmar {

class AppTracking;
class Clock;
class GeoFenceMonitor;
class KeyAuthPeripheralManagerProtocol;
class NetworkingClient;
class NotificationCenter;
class SerialNumber;
class UserStore;
class WindowOpener;

// What the key and lock screens take from the composition root. Every member may be missing in a
// test that does not reach it; the screens then leave out what needs it.
struct KeysScreensServices {
    std::shared_ptr<NetworkingClient> networkClient;
    std::shared_ptr<UserStore> userStore;
    // The phone-key peripheral, made by its first call (which starts its radio work): called only
    // while some user has a lock.
    std::function<std::shared_ptr<KeyAuthPeripheralManagerProtocol>()> keyAuthPeripheralManager;
    // The geofence, made by its first call (which reads the saved regions): called only while some user
    // has a lock, or by a lock's detail.
    std::function<std::shared_ptr<GeoFenceMonitor>()> geofenceMonitor;
    AppTracking* tracker = nullptr;
    NotificationCenter* center = nullptr;
    Clock* clock = nullptr;
    WindowOpener* opener = nullptr;
    // Opens the statistics window of the key with this serial number, or raises the one it has.
    std::function<void(const SerialNumber&)> openKeyStats;

    // The peripheral while some user has a lock; none otherwise, and then nothing is made.
    std::shared_ptr<KeyAuthPeripheralManagerProtocol> peripheralIfAnyLock() const;
    // Whether some user has a lock and the peripheral's all-keys-disabled flag is set.
    bool allKeysDisabled() const;
    // Whether some user has a lock and the computer is known to be away from every safe region.
    bool outsideSafeRegions() const;
    // The geofence; none without a factory.
    std::shared_ptr<GeoFenceMonitor> geofence() const;
};

} // namespace quillmar
