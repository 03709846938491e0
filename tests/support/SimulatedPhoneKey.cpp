#include "tests/support/SimulatedPhoneKey.h"

#include "app/KeyAuth/BinaryDecoder.h"
#include "app/KeyAuth/BinaryEncoder.h"
#include "app/KeyAuth/PeripheralCommand.h"
#include "core/Crypto/AesKeys.h"
#include "core/KeyDevices/GattIdentifiers.h"

namespace quillmar::test {

QString SimulatedPhoneKey::pairingText() const
{
    if (m_text) {
        return *m_text;
    }
    return QStringLiteral("QMG%1%2%3").arg(rawValue(m_mode)).arg(m_serialDigits).arg(int(m_deviceType));
}

QUuid SimulatedPhoneKey::pairingService() const
{
    return (m_mode == PairingMode::firstTime ? GattServices::quillmarGo() : GattServices::quillmarGoAdditional())
        .rawValue();
}

platform::BluetoothAdvertisement SimulatedPhoneKey::report() const
{
    platform::BluetoothAdvertisement advertisement;
    const QString text = pairingText();
    if (m_textIn == TextIn::localName) {
        advertisement.localName = text;
    } else {
        // A phone's own company id (0x004C, little-endian), then the text without its "QMG".
        advertisement.manufacturerData
            = QByteArray::fromHex("4c00") + (text.startsWith(u"QMG") ? text.mid(3) : text).toUtf8();
    }
    advertisement.serviceUuids = m_otherServices;
    if (m_serviceIn == ServiceIn::serviceUuids) {
        advertisement.serviceUuids.append(pairingService());
    } else if (m_serviceIn == ServiceIn::overflow) {
        advertisement.overflowServiceUuids = { pairingService() };
    }
    return advertisement;
}

platform::MemoryBluetoothPeripheral::GattTable SimulatedPhoneKey::gattTable() const
{
    platform::MemoryBluetoothPeripheral::GattTable table;
    table[pairingService()][GattCharacteristics::keyCommand().rawValue()] = {};
    return table;
}

void SimulatedPhoneKey::serveKeyService(
    std::shared_ptr<platform::MemoryBluetoothPeripheral> peripheral, QList<Pairing> pairings)
{
    serveKeyService(Host { [peripheral](platform::MemoryBluetoothPeripheral::GattTable table) {
                              peripheral->setGattTable(std::move(table));
                          },
                        [peripheral](const QByteArray& value) {
                            peripheral->notify(GattServices::keyService().rawValue(),
                                GattCharacteristics::keyCommand().rawValue(), value);
                        } },
        std::move(pairings));
    peripheral->setSubscriptionHandler(GattServices::keyService().rawValue(),
        GattCharacteristics::keyCommand().rawValue(), [this](bool on) { subscriptionChanged(on); });
}

void SimulatedPhoneKey::subscriptionChanged(bool on)
{
    if (on && m_requestSaltOnSubscribe) {
        requestSalt();
    }
}

void SimulatedPhoneKey::serveKeyService(Host host, QList<Pairing> pairings)
{
    m_host = std::move(host);
    m_pairings = std::move(pairings);
    platform::MemoryBluetoothPeripheral::Characteristic keyCommand;
    keyCommand.read = [this] {
        if (m_readError) {
            throw *m_readError;
        }
        return BinaryEncoder::encode(PeripheralCommand(PeripheralCommand::Ack {}));
    };
    keyCommand.write = [this](const QByteArray& value) {
        if (std::optional<platform::BluetoothError> error = std::exchange(m_writeError, std::nullopt)) {
            throw *error;
        }
        received(value);
    };
    platform::MemoryBluetoothPeripheral::GattTable table;
    table[GattServices::keyService().rawValue()][GattCharacteristics::keyCommand().rawValue()] = keyCommand;
    m_host.serve(table);
}

const SimulatedPhoneKey::Pairing* SimulatedPhoneKey::pairing(const KeyLockId& keyLockId) const
{
    for (const Pairing& candidate : m_pairings) {
        if (candidate.keyLockId == keyLockId) {
            return &candidate;
        }
    }
    return nullptr;
}

void SimulatedPhoneKey::send(const QByteArray& value)
{
    m_host.notify(value);
}

void SimulatedPhoneKey::requestSalt(const QList<KeyLockId>& keyLockIds)
{
    send(BinaryEncoder::encode(PeripheralCommand(PeripheralCommand::RequestSalt { keyLockIds })));
}

void SimulatedPhoneKey::sendKeyStatus(const KeyLockId& keyLockId, const Salt& salt, bool enabled)
{
    const Pairing* own = pairing(keyLockId);
    const EncryptionKey key = own ? own->encryptionKey : EncryptionKey(AESKey(QByteArray(16, '\x5a')));
    const std::optional<PeripheralCommand> status
        = PeripheralCommand::encryptedKeyStatus(KeyStatusData { enabled, salt }, keyLockId, key);
    if (status) {
        send(BinaryEncoder::encode(*status));
    }
}

void SimulatedPhoneKey::received(const QByteArray& value)
{
    const CentralCommand command = BinaryDecoder::decode<CentralCommand>(value);
    m_received.append(command);
    if (const auto* salt = command.as<CentralCommand::KeyUpdateSalt>()) {
        if (m_unboundKey && !pairing(salt->keyLockId)
            && salt->keyLockId.serialNumber.compare(m_serialDigits, Qt::CaseInsensitive) == 0) {
            m_pairings.append({ salt->keyLockId, *std::exchange(m_unboundKey, std::nullopt) });
        }
        const Pairing* own = pairing(salt->keyLockId);
        if (!own) {
            return;
        }
        const std::optional<Salt> opened = own->encryptionKey.decrypt(salt->salt, EncryptionKey::Padding::None);
        if (!opened) {
            return;
        }
        m_openedSalts.append(*opened);
        switch (m_statusAnswer) {
        case StatusAnswer::verify:
            sendKeyStatus(salt->keyLockId, *opened, m_enabled);
            break;
        case StatusAnswer::wrongSalt:
            sendKeyStatus(salt->keyLockId, makeSalt(), m_enabled);
            break;
        case StatusAnswer::wrongKey:
            if (const auto status = PeripheralCommand::encryptedKeyStatus(KeyStatusData { m_enabled, *opened },
                    salt->keyLockId, EncryptionKey(AESKey(QByteArray(16, '\x5a'))))) {
                send(BinaryEncoder::encode(*status));
            }
            break;
        case StatusAnswer::silence:
            break;
        }
    } else if (const auto* approval = command.as<CentralCommand::AuthRequest>()) {
        const Pairing* own = pairing(approval->request.keyLockId());
        if (!own || m_approvalAnswer == ApprovalAnswer::silence) {
            return;
        }
        const std::optional<QByteArray> opened = own->encryptionKey.decrypt(
            Encrypted<QByteArray>(QByteArray::fromHex(approval->request.encryptedChallengeValue().toLatin1())),
            EncryptionKey::Padding::None);
        QString challenge = opened ? QString::fromLatin1(opened->toHex()).toUpper() : QString();
        if (m_approvalAnswer == ApprovalAnswer::approveOtherChallenge) {
            challenge = QString::fromLatin1(makeSalt().rawValue().toHex()).toUpper();
        }
        send(BinaryEncoder::encode(PeripheralCommand(PeripheralCommand::NotifyOTP {
            approval->request.requestID(), m_approvalAnswer != ApprovalAnswer::deny, challenge })));
    }
}

} // namespace quillmar::test
