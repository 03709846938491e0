#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

#include "core/Crypto/EllipticCurve.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/KeyDevices/FobCommands.h"
#include "core/KeyDevices/SerialNumber.h"
#include "platform/Bluetooth/BluetoothAdvertisement.h"
#include "platform/Bluetooth/memory/MemoryBluetoothPeripheral.h"
#include "tests/support/ManualClock.h"

namespace quillmar::platform {
class MemoryBluetoothRadio;
}

namespace quillmar::test {

// The device side of the pairing exchange, as a fob or a phone key plays it on the simulated radio:
// it offers its P-256 public key and a salt, takes the central's key, makes the shared key off the
// link and comes back advertising, answers the fob challenge and the lock challenge and its clock
// takes the date update. Each fault switch makes it answer one step the wrong way.
class SimulatedPairingPeer : public QObject {
    Q_OBJECT

public:
    enum class Fault {
        none,
        noSerialCharacteristic,
        shortSerial,
        keyOffCurve,
        emptySalt,
        shortFobChallenge,
        statusRejected,
        statusTooLong,
        shortLockReply,
        wrongLockReply,
        wrongDateReply,
        // Offers its serial number under the phone key's service as well.
        serialUnderBothServices,
        // Never comes back after making the shared key.
        staysAway,
        // Offers 16 bytes more than a public key, in parts that cross its length.
        longKey,
    };

    // How the device reaches the air it is on: one advertisement, whether a central holds its link,
    // and dropping that link. Whoever hosts it calls `linkDropped` when the link goes.
    struct Air {
        std::function<void()> advertise;
        std::function<bool()> isConnected;
        std::function<void()> dropLink;
    };

    // On the simulated radio, as `peripheral`, advertising `report`.
    SimulatedPairingPeer(platform::MemoryBluetoothRadio& radio,
        std::shared_ptr<platform::MemoryBluetoothPeripheral> peripheral, SerialNumber serialNumber,
        platform::BluetoothAdvertisement report);
    SimulatedPairingPeer(SerialNumber serialNumber, Air air, QObject* parent = nullptr);

    // The central's link went: a device making its key finishes it now and comes back advertising.
    void linkDropped();

    void setFault(Fault fault) { m_fault = fault; }
    // The public key goes out in parts of this many bytes (64: one read).
    void setKeyPartLength(qsizetype length) { m_keyPartLength = length; }
    void setSalt(QByteArray salt) { m_salt = std::move(salt); }
    // The device's own key pair, which it keeps from one pairing to the next (a new one otherwise).
    void setKeyPair(EllipticCurve keyPair) { m_keyPair = std::move(keyPair); }
    // The link drops as soon as this command is written.
    void setDisconnectOn(std::optional<ControlPoint> command) { m_disconnectOn = command; }
    // Reads after this command get no value, as from a device that stopped answering.
    void setSilentAfter(std::optional<ControlPoint> command) { m_silentAfter = command; }
    // Already paired with the central whose pairing public key this is (an additional pairing).
    void holdKeyAgreedWith(const QByteArray& centralPublicKey);

    const std::optional<EncryptionKey>& agreedKey() const { return m_agreedKey; }
    const QList<ControlPoint>& commands() const { return m_commands; }
    // The sizes of the central's writes to the data characteristic, in order.
    const QList<qsizetype>& dataWrites() const { return m_dataWrites; }
    // How often the link dropped.
    int disconnections() const { return m_disconnections; }
    ManualClock& clock() { return m_clock; }

    platform::MemoryBluetoothPeripheral::GattTable gattTable();

private:
    void commandWritten(ControlPoint command);
    void makeKey();
    void dataWritten(const QByteArray& value);
    QByteArray dataRead();
    QByteArray statusRead();

    SerialNumber m_serialNumber;
    Air m_air;
    EllipticCurve m_keyPair;
    QByteArray m_salt;
    Fault m_fault = Fault::none;
    qsizetype m_keyPartLength = 64;
    std::optional<ControlPoint> m_disconnectOn;
    std::optional<ControlPoint> m_silentAfter;
    std::optional<ControlPoint> m_command;
    QByteArray m_keyLeft;
    QByteArray m_centralPublicKey;
    std::optional<EncryptionKey> m_agreedKey;
    QByteArray m_challenge;
    QByteArray m_status;
    QByteArray m_reply;
    QList<ControlPoint> m_commands;
    QList<qsizetype> m_dataWrites;
    int m_disconnections = 0;
    bool m_makingKey = false;
    QTimer* m_advertising = nullptr;
    ManualClock m_clock { QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC) };
};

} // namespace quillmar::test
