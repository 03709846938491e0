#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QDateTime>

#include "core/Crypto/EncryptionKey.h"
#include "core/KeyDevices/BatteryStatus.h"
#include "core/KeyDevices/KeyMode.h"
#include "core/KeyDevices/ManufacturerData.h"
#include "core/KeyDevices/SerialNumber.h"
#include "platform/Bluetooth/BluetoothAdvertisement.h"
#include "platform/Bluetooth/memory/MemoryBluetoothPeripheral.h"
#include "tests/support/ManualClock.h"

namespace quillmar::test {

// A key fob on the air, written from the advertisement and date-update formats: it advertises 23
// bytes of manufacturer data (company 372, its mode, one AES block with its clock, battery and serial,
// its uid and firmware) and answers date-update challenges with its own clock, which the test moves.
class SimulatedFob {
public:
    SimulatedFob(SerialNumber serialNumber, EncryptionKey encryptionKey, quint16 firmwareVersion = 731,
        KeyMode mode = KeyMode::unlocking, QDateTime clockStart = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));

    ManualClock& clock() { return m_clock; }
    const SerialNumber& serialNumber() const { return m_serialNumber; }
    const EncryptionKey& encryptionKey() const { return m_encryptionKey; }
    void setMode(KeyMode mode) { m_mode = mode; }
    void setBatteryStatus(BatteryStatus status) { m_batteryStatus = status; }
    // Six clock bytes to advertise instead of the clock's (day, month, year - 2000, hour, minute,
    // second), for a fob whose clock holds an impossible date; nothing goes back to the clock.
    void setRawClockBytes(std::optional<QByteArray> bytes) { m_rawClockBytes = std::move(bytes); }

    // The manufacturer data of one advertisement, dated by the fob's clock now.
    QByteArray advertisement() const;
    // The same, parsed as the fob central does.
    ManufacturerData manufacturerData() const;
    // The fob's encrypted answer to a date-update challenge block; nothing for a malformed block.
    std::optional<QByteArray> answerChallenge(const QByteArray& challenge) const;
    // One advertisement report as the radio hands it on.
    platform::BluetoothAdvertisement report() const;
    // The fob's GATT server: the fob service's encrypted-data characteristic takes a date-update
    // challenge and reads back the answer (the fob's own `answerChallenge`, unless `answer` is set).
    platform::MemoryBluetoothPeripheral::GattTable gattTable();
    // What the fob reads back after a challenge, instead of its own answer.
    void setAnswer(std::function<QByteArray(const QByteArray& challenge)> answer) { m_answer = std::move(answer); }

private:
    SerialNumber m_serialNumber;
    EncryptionKey m_encryptionKey;
    quint16 m_firmwareVersion;
    KeyMode m_mode;
    BatteryStatus m_batteryStatus { 80, false };
    std::optional<QByteArray> m_rawClockBytes;
    ManualClock m_clock;
    std::shared_ptr<QByteArray> m_lastChallenge = std::make_shared<QByteArray>();
    std::function<QByteArray(const QByteArray&)> m_answer;
};

} // namespace quillmar::test
