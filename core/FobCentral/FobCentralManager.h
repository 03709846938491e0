#pragma once

#include <memory>

#include <QHash>
#include <QObject>
#include <QSet>

#include <qcoro/qcorotask.h>

#include "core/Foundation/AccountIdentifiers.h"

#include "core/FobCentral/FobCentralManagerProtocol.h"
#include "platform/Bluetooth/BluetoothCentralManager.h"
#include "platform/Bluetooth/BluetoothPeripheral.h"

namespace quillmar {

class AuthenticationWebProtocol;
class Clock;
class FobRepairHandler;
class LocalLockId;
class Timer;
class User;
class UserStore;
struct ManufacturerData;

// The central that hears the signed-in users' fobs. It scans without a service filter while the
// radio is on and some user holds a key, feeds each advertisement that names a paired fob into that
// fob, and keeps the fob present until 30 seconds pass without one that the fob takes (it drops what
// may be a recording played back). The radio going down or restarting takes the fobs out of range
// without their leaving, and their 30 seconds start again when it is back. It asks the web service to
// e-mail the owner when a fob's battery runs low (at most once in two days), and hands a fob whose
// clock drifted to the repair. It keeps no fobs of its own: it reads them from the users' store.
class FobCentralManager : public QObject,
                          public FobCentralManagerProtocol,
                          public platform::BluetoothCentralManagerDelegate,
                          public platform::BluetoothPeripheralDelegate {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds OutOfRangeTimeout { 30 };
    static constexpr std::chrono::seconds LowBatteryEmailInterval { 172'800 };
    static constexpr int LowBatteryLevel = 24;

    FobCentralManager(std::shared_ptr<platform::BluetoothRadio> radio, std::shared_ptr<UserStore> userStore,
        std::shared_ptr<AuthenticationWebProtocol> networkClient, std::shared_ptr<const LocalLockId> localLockId,
        Clock& clock, QObject* parent = nullptr);
    ~FobCentralManager() override;

    void startScanningIfNecessary() override;
    void didAddFob(const std::shared_ptr<Fob>& fob) override;
    void didRemoveFob(const std::shared_ptr<Fob>& fob) override;

    bool isScanning() const;

private:
    void centralManagerDidUpdateState(platform::BluetoothRadio::State state) override;
    void centralManagerDidDiscover(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
        const platform::BluetoothAdvertisement& advertisement, int rssi) override;
    void centralManagerDidConnect(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral) override;
    void centralManagerDidFailToConnect(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
        const std::optional<platform::BluetoothError>& error) override;
    void centralManagerDidDisconnect(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
        const std::optional<platform::BluetoothError>& error) override;
    void peripheralDidDiscoverServices(
        platform::BluetoothPeripheral& peripheral, const std::optional<platform::BluetoothError>& error) override;
    void peripheralDidDiscoverCharacteristics(platform::BluetoothPeripheral& peripheral, const QUuid& service,
        const std::optional<platform::BluetoothError>& error) override;
    void peripheralDidWriteValue(platform::BluetoothPeripheral& peripheral, const QUuid& service,
        const QUuid& characteristic, const std::optional<platform::BluetoothError>& error) override;
    void peripheralDidUpdateValue(platform::BluetoothPeripheral& peripheral, const QUuid& service,
        const QUuid& characteristic, const std::optional<QByteArray>& value,
        const std::optional<platform::BluetoothError>& error) override;

    bool anyUserHasKey() const;
    void handleFob(const std::shared_ptr<User>& owner, const std::shared_ptr<Fob>& fob,
        const std::shared_ptr<platform::BluetoothPeripheral>& peripheral, const ManufacturerData& advertisement,
        int rssi);
    void checkBattery(const std::shared_ptr<User>& owner, const std::shared_ptr<Fob>& fob);
    QCoro::Task<> sendLowBatteryEmail(
        std::shared_ptr<User> owner, std::shared_ptr<Fob> fob, LockId lockId, int percent);
    void restartTimer(const QString& key, const std::shared_ptr<Fob>& fob);
    void cancelTimer(const QString& key);

    std::shared_ptr<platform::BluetoothRadio> m_radio;
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<AuthenticationWebProtocol> m_networkClient;
    std::shared_ptr<const LocalLockId> m_localLockId;
    Clock& m_clock;
    std::unique_ptr<platform::BluetoothCentralManager> m_manager;
    std::unique_ptr<FobRepairHandler> m_handler;
    // Out-of-range timers, one per fob of each user (user id and serial number).
    QHash<QString, Timer*> m_timers;
    // Fobs that were being heard when the radio went down, timed again once it is back.
    QSet<QString> m_awaitedAfterRadio;
    // Fobs whose low-battery request has not returned yet.
    QSet<QString> m_batteryRequests;
};

} // namespace quillmar
