#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include "app/Pairing/PairingCentralError.h"
#include "app/Pairing/PairingExchangeState.h"
#include "app/Pairing/PairingGattDiscovery.h"
#include "app/Pairing/PairingKeyAgreement.h"
#include "core/Account/LoginResponse.h"
#include "core/KeyDevices/FobCommands.h"
#include "core/KeyDevices/SerialNumber.h"
#include "platform/Bluetooth/BluetoothCentralManager.h"
#include "platform/Bluetooth/BluetoothPeripheral.h"

namespace quillmar {

class Clock;
class DiscoveredDevice;
class Key;
class SetupWebClient;
class Timer;
class UserStore;

// Takes one newly found fob or phone key through pairing with the signed-in account: reads its
// serial number, has the web service start the pairing, agrees an AES key with the device over the
// control-point exchange, checks it both ways, sets the device's clock and hands back the new key.
// One instance serves one attempt; everything runs on the main thread. It drives the radio and the
// exchange's steps; what the device offers is PairingGattDiscovery's, the keys and challenges
// PairingKeyAgreement's; where the exchange stands is a PairingExchangeState, and a failure a
// PairingCentralError.
class PairingCentralManager : public QObject,
                              private platform::BluetoothCentralManagerDelegate,
                              private platform::BluetoothPeripheralDelegate {
    Q_OBJECT

public:
    using State = PairingExchangeState;
    using PairingError = PairingCentralError;

    // The progress the pairing screen shows: a fraction, or the wait while a fob makes its key.
    struct Progress {
        enum class Kind { progress, waitingGeneratingKey };
        Kind kind = Kind::progress;
        float value = 0;

        static Progress fraction(float value) { return { Kind::progress, value }; }
        static Progress waitingGeneratingKey() { return { Kind::waitingGeneratingKey, 0 }; }

        friend bool operator==(const Progress& a, const Progress& b)
        {
            return a.kind == b.kind && (a.kind == Kind::waitingGeneratingKey || a.value == b.value);
        }
    };

    struct Paired {
        std::shared_ptr<Key> key;
        PairingMode mode;
    };
    using Result = std::variant<Paired, PairingError>;
    using ProgressHandler = std::function<void(const Progress&)>;
    using Completion = std::function<void(const Result&)>;

    // How long the device may stay silent: from the connect request to the known characteristics,
    // between two later steps, and while a fob makes its key away from the link.
    static constexpr std::chrono::seconds ConnectTimeout { 30 };
    static constexpr std::chrono::seconds StepTimeout { 30 };
    static constexpr std::chrono::seconds KeyGenerationTimeout { 60 };
    // How long a link we let go may take to drop before the device is taken to hold it itself (a
    // phone whose lock app is connected to this computer), so that its key is made on the open link.
    static constexpr std::chrono::milliseconds LinkReleaseWait { 1500 };

    struct Services {
        platform::BluetoothRadio& radio;
        SetupWebClient& webClient;
        UserStore& userStore;
        Clock& clock;
    };

    PairingCentralManager(LoginResponse login, std::shared_ptr<DiscoveredDevice> discoveredDevice, Services services,
        QObject* parent = nullptr);
    ~PairingCentralManager() override;

    // Starts the attempt and returns at once; `completion` is called exactly once.
    void startPairing(ProgressHandler progress, Completion completion);

    const State& state() const { return m_state; }
    const std::shared_ptr<DiscoveredDevice>& discoveredDevice() const { return m_discoveredDevice; }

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

    void connectPeripheral();
    void didDisconnect(const std::optional<platform::BluetoothError>& error);
    void cancelConnection();
    void discoverServices();
    void proceedWhenCharacteristicsKnown();
    void readSerialNumber(const QByteArray& value);
    QCoro::Task<> initiatePair(SerialNumber serialNumber);
    QCoro::Task<> fetchKeyName(SerialNumber serialNumber);

    // The exchange's reactions to the four device events.
    void didWriteControlPoint();
    void didWriteQuillmar();
    void didReadQuillmar(const QByteArray& value);
    void didReadStatus(const QByteArray& value);
    void gatherPublicKey(const QByteArray& value);
    void writeNextPublicKeyPart();
    void agreeKey(const QByteArray& salt);
    void answerFobChallenge(const QByteArray& value);
    void startLockKeyCheck();
    void writeLockChallenge();
    void checkLockReply(const QByteArray& value);
    void finishPairing(const QByteArray& value);

    void writeControlPoint(ControlPoint command);
    void writeQuillmarValue(const QByteArray& value);
    void readCharacteristic(const QUuid& characteristic, const QString& missingText);
    void reportProgress(const Progress& progress);
    void watch(std::chrono::milliseconds timeout, PairingError::Code error);
    void timedOut();
    void linkStayedOpen();
    void fail(const PairingError& error);
    void finish(const Result& result);
    bool isFirstTime() const;

    LoginResponse m_login;
    std::optional<SerialNumber> m_serialNumber;
    PairingKeyAgreement m_keyAgreement;
    std::optional<QString> m_keyName;
    State m_state = State::initial();
    std::shared_ptr<DiscoveredDevice> m_discoveredDevice;
    std::shared_ptr<platform::BluetoothPeripheral> m_peripheral;
    Services m_services;
    std::unique_ptr<platform::BluetoothCentralManager> m_manager;
    platform::BluetoothRadio::State m_managerState;
    ProgressHandler m_progress;
    Completion m_completion;
    PairingGattDiscovery m_gatt;
    // Whether our own central made the link; otherwise the central that found the device holds it.
    bool m_ownsLink = false;
    Timer* m_watchdog = nullptr;
    Timer* m_linkRelease = nullptr;
    PairingError::Code m_watchdogError = PairingError::Code::keyDisconnected;
    // Keeps the coroutines of the serial-number step from touching a manager that is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quillmar
