#include "tests/support/SimulatedPhoneCentral.h"

#include "app/KeyAuth/BinaryDecoder.h"
#include "app/KeyAuth/BinaryEncoder.h"
#include "app/KeyAuth/KeyCommandCodingError.h"
#include "core/Crypto/AesKeys.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "tests/support/FakeBluez.h"

namespace quillmar::test {

namespace {

QUuid service()
{
    return GattServices::keyService().rawValue();
}

QUuid characteristic()
{
    return GattCharacteristics::keyCommand().rawValue();
}

} // namespace

SimulatedPhoneCentral::SimulatedPhoneCentral(
    platform::MemoryBluetoothRadio& radio, QUuid identifier, QList<Pairing> pairings, QObject* parent)
    : QObject(parent)
    , m_radio(&radio)
    , m_central(radio.central(identifier))
    , m_pairings(std::move(pairings))
{
    connect(m_central.get(), &platform::MemoryBluetoothCentral::notified, this,
        [this](const platform::MemoryBluetoothCentral::Notification& notification) {
            onNotified(notification.characteristic, notification.value);
        });
}

SimulatedPhoneCentral::SimulatedPhoneCentral(
    FakeBluez& bluez, QString devicePath, QList<Pairing> pairings, QObject* parent)
    : QObject(parent)
    , m_bluez(&bluez)
    , m_devicePath(std::move(devicePath))
    , m_pairings(std::move(pairings))
{
    connect(&bluez, &FakeBluez::applicationNotified, this, &SimulatedPhoneCentral::onNotified);
}

bool SimulatedPhoneCentral::subscribe(const QString& lockName)
{
    if (m_radio) {
        return m_radio->subscribe(m_central, service(), characteristic());
    }
    m_bluez->connectCentral(m_devicePath);
    m_bluez->centralStartNotify(characteristic());
    write(CentralCommand(CentralCommand::LockName { lockName }));
    return true;
}

void SimulatedPhoneCentral::unsubscribe()
{
    if (m_radio) {
        m_radio->unsubscribe(m_central, service(), characteristic());
    } else {
        m_bluez->dropConnection(m_devicePath);
    }
}

void SimulatedPhoneCentral::disconnect()
{
    if (m_radio) {
        m_radio->disconnectCentral(m_central);
    } else {
        m_bluez->dropConnection(m_devicePath);
    }
}

quint64 SimulatedPhoneCentral::write(const CentralCommand& command)
{
    return writeRaw(BinaryEncoder::encode(command));
}

quint64 SimulatedPhoneCentral::writeRaw(const QByteArray& value)
{
    if (m_radio) {
        return m_radio->write(m_central, service(), characteristic(), value);
    }
    const quint64 id = m_bluezRequests.size() + 1;
    m_bluezRequests.insert(id, m_bluez->centralWrite(m_devicePath, characteristic(), value));
    return id;
}

quint64 SimulatedPhoneCentral::read()
{
    if (m_radio) {
        return m_radio->read(m_central, service(), characteristic());
    }
    const quint64 id = m_bluezRequests.size() + 1;
    m_bluezRequests.insert(id, m_bluez->centralRead(m_devicePath, characteristic()));
    return id;
}

quint64 SimulatedPhoneCentral::keyUpdateSalt(const KeyLockId& keyLockId)
{
    const Pairing* own = pairing(keyLockId);
    // A phone without the pairing still asks, under a key of its own.
    const EncryptionKey key = own ? own->encryptionKey : EncryptionKey(AESKey(QByteArray(16, '\x5a')));
    const Salt salt = makeSalt();
    m_sentSalts.insert(keyLockId.id(), salt);
    const std::optional<Encrypted<Salt>> sealed = key.encrypt(salt, EncryptionKey::Padding::None);
    return write(CentralCommand(CentralCommand::KeyUpdateSalt { *sealed, keyLockId }));
}

std::optional<int> SimulatedPhoneCentral::result(quint64 requestId) const
{
    if (m_bluez) {
        const auto answer = m_bluez->centralAnswer(m_bluezRequests.value(requestId));
        return answer ? std::optional(answer->att) : std::nullopt;
    }
    for (const auto& response : m_central->responses()) {
        if (response.requestId == requestId) {
            return response.result;
        }
    }
    return std::nullopt;
}

const SimulatedPhoneCentral::Pairing* SimulatedPhoneCentral::pairing(const KeyLockId& keyLockId) const
{
    for (const Pairing& candidate : m_pairings) {
        if (candidate.keyLockId == keyLockId) {
            return &candidate;
        }
    }
    return nullptr;
}

void SimulatedPhoneCentral::onNotified(const QUuid& notifiedCharacteristic, const QByteArray& value)
{
    if (notifiedCharacteristic != characteristic()) {
        return;
    }
    std::optional<PeripheralCommand> command;
    try {
        command = BinaryDecoder::decode<PeripheralCommand>(value);
    } catch (const KeyCommandCodingError&) {
        return;
    }
    m_received.append(*command);
    if (const auto* request = command->as<PeripheralCommand::RequestSalt>()) {
        if (m_answersSaltRequests) {
            for (const KeyLockId& id : request->keyLockIds) {
                if (pairing(id)) {
                    keyUpdateSalt(id);
                }
            }
        }
    } else if (const auto* status = command->as<PeripheralCommand::NotifyKeyStatus>()) {
        const Pairing* own = pairing(status->keyLockId);
        const std::optional<KeyStatusData> opened
            = own ? KeyStatusData::fromEncrypted(status->data, own->encryptionKey) : std::nullopt;
        const auto sent = m_sentSalts.constFind(status->keyLockId.id());
        const bool matches = opened && sent != m_sentSalts.cend() && opened->salt == *sent;
        if (matches) {
            m_statuses[status->keyLockId.id()].append(*opened);
        } else {
            ++m_rejectedStatuses;
        }
        if (m_verdict != Verdict::silence) {
            write(CentralCommand(
                CentralCommand::VerifyStatus { matches && m_verdict == Verdict::honest, status->keyLockId }));
        }
    }
    Q_EMIT commandReceived();
}

} // namespace quillmar::test
