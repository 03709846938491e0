#include "app/KeyAuth/KeyCommandWriteErrors.h"

#include "app/KeyAuth/BinaryDecoder.h"
#include "app/KeyAuth/KeyAuthCentralManager.h"
#include "app/KeyAuth/KeyAuthError.h"
#include "app/KeyAuth/KeyCommandCodingError.h"
#include "app/KeyAuth/QuillmarGoKeyManager.h"
#include "base/QMLogger.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/Timer.h"
#include "core/KeyDevices/GattIdentifiers.h"

namespace quillmar {

using platform::BluetoothError;
using platform::BluetoothPeripheral;

namespace {

const QMLogger& writeErrorLog()
{
    return QMLogger::keyAuth();
}

QString writeErrorKeyList(const QList<std::shared_ptr<QuillmarGo>>& keys)
{
    QStringList texts;
    for (const auto& key : keys) {
        texts.append(key->description());
    }
    return u'[' + texts.join(QStringLiteral(", ")) + u']';
}

// The ATT outcome of a failed write. BlueZ reports "not paired" for authentication, encryption key
// size and encryption failures alike, after it has raised security and resent by itself: it counts
// as insufficient authentication, so a phone that does not know this computer is not salted again
// every few seconds, each write a new pairing attempt.
std::optional<KeyAuthError> writeErrorKeyAuthError(const BluetoothError& error)
{
    if (error.kind() == BluetoothError::Kind::notPaired) {
        return KeyAuthError::lockNotFound;
    }
    if (const std::optional<int> code = error.attCode()) {
        return keyAuthErrorFromAttCode(*code);
    }
    return std::nullopt;
}

} // namespace

KeyCommandWriteErrors::KeyCommandWriteErrors(const QuillmarGoKeyManager& keyManager, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_keyManager(keyManager)
    , m_clock(clock)
{
}

void KeyCommandWriteErrors::writeFailed(BluetoothPeripheral& peripheral, const BluetoothError& error)
{
    writeErrorLog().error(u"Error writing value to %{public}@: %@",
        { displayName(GattCharacteristics::keyCommand()), error.userMessage() });
    const auto keys = m_keyManager.keys(peripheral);
    writeErrorLog().error(u"Peripheral error for keys %s", { writeErrorKeyList(keys) });
    if (keys.size() >= 2) {
        writeErrorLog().error(u"There are multiple keys for this peripheral and can't determine which key gets error");
        return;
    }
    std::optional<PeripheralCommand> command;
    if (const auto last = m_lastCommand.constFind(peripheral.identifier()); last != m_lastCommand.cend()) {
        try {
            command = BinaryDecoder::decode<PeripheralCommand>(*last);
        } catch (const KeyCommandCodingError&) {
        }
    }
    if (command) {
        // An approval answer carries its challenge: kept out of the stored log.
        if (command->as<PeripheralCommand::NotifyOTP>()) {
            writeErrorLog().error(u"Failed to respond to %{private}s", { command->description() });
        } else {
            writeErrorLog().error(u"Failed to respond to %{public}s", { command->description() });
        }
    }
    const std::optional<KeyAuthError> mapped = writeErrorKeyAuthError(error);
    if (!mapped) {
        m_keyManager.setState(QuillmarGo::State::disconnected, peripheral);
        return;
    }
    writeErrorLog().error(u"Peripheral error: %{public}s", { enumText(*mapped) });
    switch (*mapped) {
    case KeyAuthError::lockNotFound:
        markCommandKeys(command, peripheral);
        break;
    case KeyAuthError::unlikelyError:
        m_keyManager.setDisconnected(peripheral);
        break;
    case KeyAuthError::insufficientEncryption:
        markCommandKeys(command, peripheral);
        retryAfterInsufficientEncryption(peripheral);
        break;
    case KeyAuthError::success:
    case KeyAuthError::notSupported:
    case KeyAuthError::wrongState:
        break;
    }
}

void KeyCommandWriteErrors::markCommandKeys(
    const std::optional<PeripheralCommand>& command, BluetoothPeripheral& peripheral)
{
    if (!command) {
        return;
    }
    if (const auto* status = command->as<PeripheralCommand::NotifyKeyStatus>()) {
        m_keyManager.setState(QuillmarGo::State::failedToConnect, peripheral, status->keyLockId);
    } else if (const auto* request = command->as<PeripheralCommand::RequestSalt>()) {
        if (request->keyLockIds.isEmpty()) {
            m_keyManager.setDisconnected(peripheral);
        }
        for (const KeyLockId& keyLockId : request->keyLockIds) {
            m_keyManager.setState(QuillmarGo::State::failedToConnect, peripheral, keyLockId);
        }
    }
}

// One retry per phone at a time: failures while it waits would otherwise each start another, and
// every retry writes to every phone key.
void KeyCommandWriteErrors::retryAfterInsufficientEncryption(BluetoothPeripheral& peripheral)
{
    const QUuid identifier = peripheral.identifier();
    if (m_encryptionRetries.value(identifier)) {
        return;
    }
    writeErrorLog().error(u"Insufficient encryption. Retrying...");
    Timer* timer = m_clock.createTimer(this);
    timer->setSingleShot(true);
    m_encryptionRetries.insert(identifier, timer);
    connect(
        timer, &Timer::timeout, this, [this, timer, identifier, target = QPointer<BluetoothPeripheral>(&peripheral)] {
            m_encryptionRetries.remove(identifier);
            timer->deleteLater();
            Q_EMIT retryDue(target.data());
        });
    timer->start(KeyAuthCentralManager::EncryptionRetryDelay);
}

void KeyCommandWriteErrors::identifierChanged(const QUuid& previous, const QUuid& current)
{
    if (m_lastCommand.contains(previous)) {
        m_lastCommand.insert(current, m_lastCommand.take(previous));
    }
}

void KeyCommandWriteErrors::forget(const QUuid& identifier)
{
    if (const QPointer<Timer> retry = m_encryptionRetries.take(identifier)) {
        retry->deleteLater();
    }
}

} // namespace quillmar
