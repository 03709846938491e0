#pragma once

#include <optional>

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include "app/KeyAuth/PeripheralCommand.h"
#include "platform/Bluetooth/BluetoothPeripheral.h"

namespace quillmar {

class Clock;
class QuillmarGoKeyManager;
class Timer;

// What a failed write of a key command means for the phone's keys: the command the phone sent last
// names the keys it concerned, which are marked, and after insufficient encryption every key is salted
// again a little later, one retry per phone at a time.
class KeyCommandWriteErrors : public QObject {
    Q_OBJECT

public:
    KeyCommandWriteErrors(const QuillmarGoKeyManager& keyManager, Clock& clock, QObject* parent = nullptr);

    // The last command each phone sent, which a failed write answered.
    void noteCommand(const QUuid& identifier, const QByteArray& value) { m_lastCommand.insert(identifier, value); }
    void writeFailed(platform::BluetoothPeripheral& peripheral, const platform::BluetoothError& error);
    void identifierChanged(const QUuid& previous, const QUuid& current);
    // Drops the phone's pending retry.
    void forget(const QUuid& identifier);

Q_SIGNALS:
    // The retry after insufficient encryption is due: every phone key is to be salted again, and
    // `peripheral` (null once it is gone) told this computer's name again.
    void retryDue(platform::BluetoothPeripheral* peripheral);

private:
    void markCommandKeys(const std::optional<PeripheralCommand>& command, platform::BluetoothPeripheral& peripheral);
    void retryAfterInsufficientEncryption(platform::BluetoothPeripheral& peripheral);

    const QuillmarGoKeyManager& m_keyManager;
    Clock& m_clock;
    QHash<QUuid, QByteArray> m_lastCommand;
    // Per phone: the pending insufficient-encryption retry.
    QHash<QUuid, QPointer<Timer>> m_encryptionRetries;
};

} // namespace quillmar
