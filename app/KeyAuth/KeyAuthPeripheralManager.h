#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>

#include "app/KeyAuth/KeyAuthError.h"
#include "app/KeyAuth/KeyAuthPeripheralManagerProtocol.h"
#include "core/Account/User.h"
#include "core/Crypto/AesKeys.h"
#include "core/Crypto/Encryptable.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/KeyDevices/KeyLockId.h"
#include "platform/Bluetooth/BluetoothPeripheralManager.h"

namespace quillmar {

namespace platform {
class BluetoothCentral;
class BluetoothRadio;
class SettingsStore;
} // namespace platform

class Clock;
class GeoFenceMonitor;
class Lock;
class NotificationCenter;
class PeripheralCommand;
class SharedSuiteFlags;
class Timer;
class UserStore;

// Serves phone keys that open this computer as a lock. It publishes the Key Service with its
// key-command characteristic and advertises it while some lock is stored; a phone that subscribes is
// asked for salts for its lock pairings, each salt it writes is answered with the key status sealed
// under the account's key (carrying the salt back and whether the key is enabled here), and the
// phone's verdict becomes the lock's state in the user store. Every write is answered with exactly one
// ATT result. It also keeps the switch that disables all phone keys for this computer.
class KeyAuthPeripheralManager : public QObject,
                                 public KeyAuthPeripheralManagerProtocol,
                                 public platform::BluetoothPeripheralManagerDelegate {
    Q_OBJECT

public:
    enum class State { initial, serviceAdded };
    Q_ENUM(State)

    // The name under which the platform keeps the service for a restarted program.
    static constexpr QStringView RestoreIdentifier = u"QuillmarGoKeyAuthenticationRestore";
    // After a failed publication the service is published again after this, doubling up to the last.
    static constexpr std::chrono::milliseconds FirstPublishRetry { 1'000 };
    static constexpr std::chrono::milliseconds LastPublishRetry { 60'000 };
    // How long a deleted lock's phone is still answered, with the key disabled.
    static constexpr std::chrono::milliseconds DeletedLockGrace { 60'000 };

    // `standardDefaults` is only read once, to move the switch an older version kept there.
    KeyAuthPeripheralManager(std::shared_ptr<platform::BluetoothRadio> radio, std::shared_ptr<UserStore> userStore,
        std::shared_ptr<GeoFenceMonitor> geofence, std::shared_ptr<SharedSuiteFlags> suiteFlags,
        const std::shared_ptr<platform::SettingsStore>& standardDefaults, Clock& clock,
        NotificationCenter& notifications, QObject* parent = nullptr);
    ~KeyAuthPeripheralManager() override;

    bool isAllKeyDisabled() const override { return m_allKeyDisabled; }
    void setAllKeyDisabled(bool disabled) override;
    bool isQuillmarGoDisabled() const override;
    void requestSalt(const std::shared_ptr<Lock>& lock) override;
    void deleteLock(const std::shared_ptr<Lock>& lock) override;

    State state() const { return m_state; }
    const platform::BluetoothGattCharacteristic& keyCommandCharacteristic() const { return m_keyCommandCharacteristic; }
    // How long the next failed publication waits before publishing again.
    std::chrono::milliseconds publishRetryDelay() const { return m_publishRetryDelay; }

    // Radio callbacks.
    void peripheralManagerDidUpdateState(platform::BluetoothRadio::State state) override;
    void peripheralManagerWillRestoreState(const platform::BluetoothPeripheralRestoration& restoration) override;
    void peripheralManagerDidAddService(
        const QUuid& service, const std::optional<platform::BluetoothError>& error) override;
    void peripheralManagerDidStartAdvertising(const std::optional<platform::BluetoothError>& error) override;
    void peripheralManagerDidSubscribe(
        const std::shared_ptr<platform::BluetoothCentral>& central, const QUuid& characteristic) override;
    void peripheralManagerDidUnsubscribe(
        const std::shared_ptr<platform::BluetoothCentral>& central, const QUuid& characteristic) override;
    void peripheralManagerDidReceiveRead(const platform::BluetoothAttRequest& request) override;
    void peripheralManagerDidReceiveWrite(const platform::BluetoothAttRequest& request) override;

private:
    // A lock that has left the store while its phone may still ask: enough to tell it the key is off.
    struct DeletedLock {
        KeyLockId keyLockId;
        QUuid centralId;
        std::shared_ptr<platform::BluetoothCentral> central;
        UserId userId;
        EncryptionKey encryptionKey;
        QString name;
        QDateTime until;
    };
    using Centrals = std::optional<QList<std::shared_ptr<platform::BluetoothCentral>>>;

    static platform::BluetoothGattCharacteristic makeKeyCommandCharacteristic();
    void publishService();
    void updateAdvertising();
    void requestSalt(const QList<KeyLockId>& keyLockIds, const Centrals& centrals);
    void requestSaltFromConnectedLocks();
    void send(const PeripheralCommand& command, const Centrals& centrals);
    KeyAuthError handleWrite(const platform::BluetoothAttRequest& request);
    KeyAuthError updateKeyStatus(const Encrypted<Salt>& salt, const KeyLockId& keyLockId,
        const std::shared_ptr<platform::BluetoothCentral>& writer);
    KeyAuthError answerDeletedLock(const DeletedLock& deleted, const Encrypted<Salt>& salt);
    KeyAuthError verifyKey(
        bool success, const std::shared_ptr<platform::BluetoothCentral>& central, const KeyLockId& keyLockId);
    void respond(const platform::BluetoothAttRequest& request, KeyAuthError result, const QByteArray& value = {});
    const DeletedLock* deletedLock(const KeyLockId& keyLockId, const QUuid& centralId);
    bool hasDeletedLock(const QUuid& centralId);
    QString describe(const platform::BluetoothCentral& central) const;
    bool isPoweredOn() const;

    std::shared_ptr<platform::BluetoothRadio> m_radio;
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<GeoFenceMonitor> m_geofence;
    std::shared_ptr<SharedSuiteFlags> m_suiteFlags;
    Clock& m_clock;
    NotificationCenter& m_notifications;
    State m_state = State::initial;
    platform::BluetoothGattCharacteristic m_keyCommandCharacteristic;
    bool m_allKeyDisabled = false;
    std::chrono::milliseconds m_publishRetryDelay = FirstPublishRetry;
    QPointer<Timer> m_publishRetry;
    QList<DeletedLock> m_deletedLocks;
    // Made last: its first report may only come once everything above is set.
    std::unique_ptr<platform::BluetoothPeripheralManager> m_manager;
};

} // namespace quillmar
