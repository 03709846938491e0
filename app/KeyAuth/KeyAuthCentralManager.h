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
class PeripheralCommand;
class Timer;
class TwoFactorWebProtocol;
class UserStore;
struct KeyLockId;

// This computer as the central of the users' phone keys. It reconnects every phone that belongs to a
// key, subscribes to its key-command characteristic, proves each key with a fresh salt sealed under
// the key's AES key (on the phone's request and every minute), samples the signal of the connected
// phones, and hands the browser's approval requests to the connected phone keys or, with none, to
// the push-challenge gateway. Lives on the main thread; every radio callback arrives there.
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
    struct VerifyingSalt {
        Salt salt;
        // On the clock's monotonic time: the salt's lifetime and the round trip are intervals.
        std::chrono::nanoseconds sentAt;
    };

    void heartbeat();
    void scanForAndroidKeysIfNeeded();
    void startScan();
    void stopScan();
    void reconnectKnownPeripherals();
    void connectOrDiscover(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral);
    bool belongsToKey(const platform::BluetoothPeripheral& peripheral) const;
    // A key's phone heard from; whether it cut a pending back-off short.
    bool phoneSeen(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral);
    void connectionLost(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral);
    // In `delay`, with the radio still on, the awaited keys of the phone `identifier` whose link is not
    // up have left.
    void checkDepartureAfter(const QUuid& identifier, std::chrono::milliseconds delay);
    void confirmDepartures(const QUuid& identifier);
    // A connection attempt to the phone whose outcome decides its departure; false when none can be
    // made (its link is up, or it is not known).
    bool lookOnceMore(const QUuid& identifier);
    void runAddKey(QuillmarGo& key);

    void write(platform::BluetoothPeripheral& peripheral, const CentralCommand& command);
    void sendSalt(QuillmarGo& key, platform::BluetoothPeripheral& peripheral);
    void sendLockName(platform::BluetoothPeripheral& peripheral);
    void handleSaltRequest(const QList<KeyLockId>& keyLockIds, platform::BluetoothPeripheral& peripheral);
    void handleKeyStatus(const QByteArray& data, const KeyLockId& keyLockId, platform::BluetoothPeripheral& peripheral);
    bool decryptKeyStatus(const QByteArray& data, QuillmarGo& key, platform::BluetoothPeripheral& peripheral);
    void handleAck(platform::BluetoothPeripheral& peripheral);
    void handleWriteError(platform::BluetoothPeripheral& peripheral, const platform::BluetoothError& error);
    void markCommandKeys(const std::optional<PeripheralCommand>& command, platform::BluetoothPeripheral& peripheral);
    void retryAfterInsufficientEncryption(platform::BluetoothPeripheral& peripheral);
    void dropExpiredSalts(QList<VerifyingSalt>& salts) const;

    void sendAuthRequest(const AuthRequest& request, QuillmarGo& key, platform::BluetoothPeripheral& peripheral);
    void startAPIApproval(const QString& requestId);
    void startApprovalPolling();
    void pollApproval();
    QCoro::Task<> requestApprovalStatus(QList<QString> requestIds);
    void stopApprovalPolling();
    void respond(const QString& requestId, bool accepted, const QString& challengeValue);
    void forgetRequest(const QString& requestId);
    void handleOTPResponse(const QString& requestId, bool response, const QString& challenge);

    std::shared_ptr<platform::BluetoothRadio> m_radio;
    std::shared_ptr<UserStore> m_userStore;
    QuillmarGoKeyManager m_keyManager;
    std::shared_ptr<TwoFactorWebProtocol> m_otpWebService;
    Clock& m_clock;
    NotificationCenter& m_notifications;
    std::unique_ptr<platform::BluetoothCentralManager> m_manager;

    // Salts sent and not yet answered, by key-lock id text, oldest first.
    QHash<QString, QList<VerifyingSalt>> m_verifyingSalt;
    // The requests not answered yet, by request id.
    std::map<QString, AuthRequest> m_otpRequestRepository;
    // Of the stored requests, those registered with the gateway: the polling answers for them.
    QSet<QString> m_polledRequests;
    QSet<QUuid> m_waitingAck;
    // The last command each phone sent, which a failed write answered.
    QHash<QUuid, QByteArray> m_lastCommand;
    Timer* m_heartbeatTimer = nullptr;
    Timer* m_otpAuthenticationTimer = nullptr;
    Timer* m_readRSSITimer = nullptr;
    qint64 m_pendingRequestCount = 0;
    bool m_approvalQueryInFlight = false;
    qint64 m_retryCount = 0;
    qint64 m_timerCounter = 0;
    SubscriptionStore m_subscriptions;
    // Per phone: the pending insufficient-encryption retry, the reconnection back-off.
    QHash<QUuid, QPointer<Timer>> m_encryptionRetries;
    QHash<QUuid, int> m_reconnectFailures;
    QHash<QUuid, QPointer<Timer>> m_reconnectTimers;
    // Per phone: the pending check of whether its awaited keys left.
    QHash<QUuid, QPointer<Timer>> m_departureChecks;
    // Phones whose link ended with the radio on, not heard since, and neither linked again nor found
    // gone yet: they are tried every `SettlingRetryInterval`, and the first sighting of one is relinked
    // at once.
    QSet<QUuid> m_unheardSinceLinkEnd;
    // Phones whose settling time ran out unheard, whose departure waits on the attempt looking for them.
    QSet<QUuid> m_lastLook;
    // Phones found gone and not linked since: the first sighting of one is its return.
    QSet<QUuid> m_departed;
    // When each key's phone was last heard from, on the clock's monotonic time.
    QHash<QUuid, std::chrono::nanoseconds> m_lastSeen;
    // Phones let go by `deleteKey`, whose coming disconnection is not answered.
    QSet<QUuid> m_released;
};

} // namespace quillmar
