#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QUuid>

#include "core/KeyDevices/DTU.h"
#include "platform/Bluetooth/BluetoothPeripheral.h"

namespace quillmar {

class Clock;
class Fob;
class Timer;

namespace platform {
class BluetoothCentralManager;
}

// Measures a drifted fob's clock anew: connects, finds the fob service's encrypted-data
// characteristic, writes one date and time challenge, reads the answer and gives the fob the offset
// it shows. At most one repair per peripheral runs at a time. Any failure, or a repair still running
// after `Timeout`, cancels the connection and drops the repair, and that peripheral is left alone for
// `Backoff`, so that a fob that cannot be repaired is not reconnected on every advertisement.
class FobRepairHandler : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds Timeout { 30 };
    static constexpr std::chrono::seconds Backoff { 60 };

    FobRepairHandler(platform::BluetoothCentralManager& manager, platform::BluetoothPeripheralDelegate& delegate,
        Clock& clock, QObject* parent = nullptr);
    ~FobRepairHandler() override;

    // Starts a repair unless one runs, or recently failed, for the peripheral.
    void repair(const std::shared_ptr<Fob>& fob, const std::shared_ptr<platform::BluetoothPeripheral>& peripheral);
    bool isRepairing(const QUuid& peripheral) const { return m_repairs.contains(peripheral); }

    // What the central manager and the peripheral report; the fob central forwards them.
    void didConnect(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral);
    void didFailToConnect(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
        const std::optional<platform::BluetoothError>& error);
    void didDisconnect(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
        const std::optional<platform::BluetoothError>& error);
    void didDiscoverServices(
        platform::BluetoothPeripheral& peripheral, const std::optional<platform::BluetoothError>& error);
    void didDiscoverCharacteristics(platform::BluetoothPeripheral& peripheral, const QUuid& service,
        const std::optional<platform::BluetoothError>& error);
    void didWriteValue(platform::BluetoothPeripheral& peripheral, const QUuid& characteristic,
        const std::optional<platform::BluetoothError>& error);
    void didUpdateValue(platform::BluetoothPeripheral& peripheral, const QUuid& characteristic,
        const std::optional<QByteArray>& value, const std::optional<platform::BluetoothError>& error);

private:
    struct Repair {
        std::shared_ptr<Fob> fob;
        std::shared_ptr<platform::BluetoothPeripheral> peripheral;
        bool characteristicFound = false;
        std::optional<DTU> dtu;
        QString description;
        Timer* timeout = nullptr;
    };

    void writeChallenge(Repair& repair);
    // Ends a repair that cannot finish: cancels the link, drops the entry, holds the peripheral off.
    void abandon(const QUuid& peripheral);
    void drop(const QUuid& peripheral);

    platform::BluetoothCentralManager& m_manager;
    platform::BluetoothPeripheralDelegate& m_delegate;
    Clock& m_clock;
    QHash<QUuid, Repair> m_repairs;
    QHash<QUuid, QDateTime> m_heldOffUntil;
};

// "Fob 7(Connected): 0x5581c2e0a9b0, 1A2B3C4D": a peripheral in log lines: its name, link state,
// handle address and the start of its identifier; a peripheral without a name is its identifier.
QString peripheralDescription(const platform::BluetoothPeripheral& peripheral);

} // namespace quillmar
