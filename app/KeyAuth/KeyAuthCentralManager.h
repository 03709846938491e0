#pragma once

#include <chrono>
#include <map>
#include <memory>

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include "app/KeyAuth/KeyAuthCentralManagerProtocol.h"
#include "app/KeyAuth/KeySaltLedger.h"
#include "app/KeyAuth/QuillmarGoKeyManager.h"
#include "core/Account/AuthRequestService.h"
#include "core/Crypto/AesKeys.h"
#include "core/DesignKit/SubscriptionStore.h"
#include "core/Foundation/NotificationCenter.h"
#include "platform/Bluetooth/BluetoothCentralManager.h"
#include "platform/Bluetooth/BluetoothPeripheral.h"

namespace quillmar {

namespace platform {
class BluetoothRadio;
}
class CentralCommand;
class Clock;
class KeyCommandWriteErrors;
class KeyRssiSampling;
class PeripheralCommand;
class PhoneLinkLiveness;
class Timer;
class TwoFactorWebProtocol;
class UserStore;
class WebApprovalPolling;
struct KeyLockId;

// This computer as the central of the users' phone keys. It reconnects every phone that belongs to a
// key, subscribes to its key-command characteristic, proves each key with a fresh salt sealed under
// the key's AES key (on the phone's request and every minute), samples the signal of the connected
// phones, and hands the browser's approval requests to the connected phone keys or, with none, to
// the push-challenge gateway. Lives on the main thread; every radio callback arrives there. Scanning,
// connecting and the key commands are its own; whether a phone is still here is PhoneLinkLiveness's,
// the salts KeySaltLedger's, failed writes KeyCommandWriteErrors', the signal KeyRssiSampling's, and
// the gateway's approvals WebApprovalPolling's.
class KeyAuthCentralManager : public QObject,
                              public KeyAuthCentralManagerProtocol,
                              public platform::BluetoothCentralManagerDelegate,
                              public platform::BluetoothPeripheralDelegate {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds HeartbeatInterval { 60'000 };
    static constexpr std::chrono::milliseconds RssiInterval { 1'000 };
    static constexpr std::chrono::milliseconds ApprovalPollInterval { 2'000 };
    static constexpr std::chrono::milliseconds EncryptionRetryDelay { 3'000 };
    static constexpr std::chrono::milliseconds MaxReconnectDelay { 60'000 };
    // A phone not heard from for this long has left; heard again, it is back and is connected at once
    // instead of at the end of its back-off. One heard within it is in sight and keeps its back-off.
    // Longer than a discovery takes to hear a device in range again (BlueZ's is restarted every 10 s).
    static constexpr std::chrono::milliseconds AbsenceBeforeReturn { 15'000 };
    // A phone key's link that ends while the radio is on counts as the phone's leaving only when the
    // radio is still on this long after, and the phone has been neither linked again nor heard for as
    // long: the kernel ends every link before it reports the adapter powered off, and a link that goes
    // with the radio is no departure. A phone heard meanwhile is here whether or not our reconnection
    // has brought its link back yet, so its time is counted again from that sighting. A phone not heard
    // is looked for all through this time, and once more at its end, whose outcome decides.
    static constexpr std::chrono::milliseconds LinkEndSettling { 2'000 };
    // How often a phone whose link just ended, and that has not been heard since, is tried while its
    // settling time runs. A connection asked for catches the phone as soon as it is back in reach,
    // where its next advertisement may be heard only a second later, too late for the settling time.
    static constexpr std::chrono::milliseconds SettlingRetryInterval { 250 };
    // How long after the last look at a phone failed its departure waits for the radio to report itself
    // down: the radio ends the connections under way first, and a look it cut short decides nothing.
    static constexpr std::chrono::milliseconds LastLookSettling { 500 };
    // A phone whose link went with the radio and that is not linked again this long after the radio is
    // back has left, as a fob not heard for as long after it has.
    static constexpr std::chrono::milliseconds ReturnAfterRadio { 30'000 };
    // A salt the phone has not answered within this time no longer verifies it.
    static constexpr std::chrono::milliseconds SaltLifetime { 120'000 };
    static constexpr int MaxSaltsPerKey = 8;
    // Gateway answers without a completed challenge after which the web approval gives up.
    static constexpr int MaxApprovalAnswers = 30;
    // While a phone key is present the signal is read on every fifth tick only.
    static constexpr int RssiTicksWhileAuthenticated = 5;

    KeyAuthCentralManager(std::shared_ptr<platform::BluetoothRadio> radio, std::shared_ptr<UserStore> userStore,
        std::shared_ptr<TwoFactorWebProtocol> otpWebService, Clock& clock,
        NotificationCenter& notifications = NotificationCenter::defaultCenter(), QObject* parent = nullptr);
    ~KeyAuthCentralManager() override;

    // Waits (on the main thread) until the radio is on, then brings the newly paired key's phone in.
    QCoro::Task<> addKey(std::shared_ptr<QuillmarGo> key) override;
    // Called before the key leaves its user: lets go of its phone when no other key uses it.
    void deleteKey(const std::shared_ptr<QuillmarGo>& key) override;

    // One approval request of the browser bridge; answered by "notificationAuthenticateWithOTPResponse".
    void authenticateWithOTP(const AuthRequest& request);
    // A fresh salt to every phone key whose phone is subscribed (the heartbeat's step).
    void refreshSalts();
    // One tick of the signal timer.
    void readRSSIOfConnectedKeys();
    bool isPollingApproval() const;

    // Radio callbacks.
    void centralManagerDidUpdateState(platform::BluetoothRadio::State state) override;
    void centralManagerDidDiscover(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
        const platform::BluetoothAdvertisement& advertisement, int rssi) override;
    void centralManagerDidConnect(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral) override;
    void centralManagerDidFailToConnect(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
        const std::optional<platform::BluetoothError>& error) override;
    void centralManagerDidDisconnect(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
        const std::optional<platform::BluetoothError>& error) override;
    void centralManagerDidSee(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral) override;
    void centralManagerDidChangeIdentifier(
        const std::shared_ptr<platform::BluetoothPeripheral>& peripheral, const QUuid& previous) override;
    void peripheralDidDiscoverServices(
        platform::BluetoothPeripheral& peripheral, const std::optional<platform::BluetoothError>& error) override;
    void peripheralDidDiscoverCharacteristics(platform::BluetoothPeripheral& peripheral, const QUuid& service,
        const std::optional<platform::BluetoothError>& error) override;
    void peripheralDidWriteValue(platform::BluetoothPeripheral& peripheral, const QUuid& service,
        const QUuid& characteristic, const std::optional<platform::BluetoothError>& error) override;
    void peripheralDidUpdateValue(platform::BluetoothPeripheral& peripheral, const QUuid& service,
        const QUuid& characteristic, const std::optional<QByteArray>& value,
        const std::optional<platform::BluetoothError>& error) override;
    void peripheralDidUpdateNotificationState(platform::BluetoothPeripheral& peripheral, const QUuid& service,
        const QUuid& characteristic, const std::optional<platform::BluetoothError>& error) override;
    void peripheralDidModifyServices(
        platform::BluetoothPeripheral& peripheral, const QList<QUuid>& invalidated) override;
    void peripheralDidReadRssi(platform::BluetoothPeripheral& peripheral, int rssi,
        const std::optional<platform::BluetoothError>& error) override;

Q_SIGNALS:
    // The radio reported powered on; waiting `addKey` calls go on.
    void poweredOn();

private:
    void heartbeat();
    void scanForAndroidKeysIfNeeded();
    void startScan();
    void stopScan();
    void reconnectKnownPeripherals();
    void connectOrDiscover(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral);
    bool belongsToKey(const platform::BluetoothPeripheral& peripheral) const;
    void runAddKey(QuillmarGo& key);

    void write(platform::BluetoothPeripheral& peripheral, const CentralCommand& command);
    void sendSalt(QuillmarGo& key, platform::BluetoothPeripheral& peripheral);
    void sendLockName(platform::BluetoothPeripheral& peripheral);
    void handleSaltRequest(const QList<KeyLockId>& keyLockIds, platform::BluetoothPeripheral& peripheral);
    void handleKeyStatus(const QByteArray& data, const KeyLockId& keyLockId, platform::BluetoothPeripheral& peripheral);
    void handleAck(platform::BluetoothPeripheral& peripheral);

    void sendAuthRequest(const AuthRequest& request, QuillmarGo& key, platform::BluetoothPeripheral& peripheral);

    std::shared_ptr<platform::BluetoothRadio> m_radio;
    std::shared_ptr<UserStore> m_userStore;
    QuillmarGoKeyManager m_keyManager;
    Clock& m_clock;
    NotificationCenter& m_notifications;
    std::unique_ptr<platform::BluetoothCentralManager> m_manager;
    KeySaltLedger m_salts;
    PhoneLinkLiveness* m_liveness = nullptr;
    KeyCommandWriteErrors* m_writeErrors = nullptr;
    KeyRssiSampling* m_rssi = nullptr;
    WebApprovalPolling* m_approvals = nullptr;

    QSet<QUuid> m_waitingAck;
    Timer* m_heartbeatTimer = nullptr;
    qint64 m_retryCount = 0;
    SubscriptionStore m_subscriptions;
};

} // namespace quillmar
