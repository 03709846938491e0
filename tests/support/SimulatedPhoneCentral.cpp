#include "tests/support/SimulatedPhoneCentral.h"

#include "app/KeyAuth/BinaryDecoder.h"
#include "app/KeyAuth/BinaryEncoder.h"
#include "app/KeyAuth/KeyCommandCodingError.h"
#include "core/Crypto/AesKeys.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"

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
    , m_radio(radio)
    , m_central(radio.central(identifier))
    , m_pairings(std::move(pairings))
{
    connect(m_central.get(), &platform::MemoryBluetoothCentral::notified, this, &SimulatedPhoneCentral::onNotified);
}

bool SimulatedPhoneCentral::subscribe()
{
    return m_radio.subscribe(m_central, service(), characteristic());
}

void SimulatedPhoneCentral::unsubscribe()
{
    m_radio.unsubscribe(m_central, service(), characteristic());
}

void SimulatedPhoneCentral::disconnect()
{
    m_radio.disconnectCentral(m_central);
}

quint64 SimulatedPhoneCentral::write(const CentralCommand& command)
{
    return writeRaw(BinaryEncoder::encode(command));
}

quint64 SimulatedPhoneCentral::writeRaw(const QByteArray& value)
{
    return m_radio.write(m_central, service(), characteristic(), value);
}

quint64 SimulatedPhoneCentral::read()
{
    return m_radio.read(m_central, service(), characteristic());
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

void SimulatedPhoneCentral::onNotified(const platform::MemoryBluetoothCentral::Notification& notification)
{
    if (notification.characteristic != characteristic()) {
        return;
    }
    std::optional<PeripheralCommand> command;
    try {
        command = BinaryDecoder::decode<PeripheralCommand>(notification.value);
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
