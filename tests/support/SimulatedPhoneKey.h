#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "app/KeyAuth/CentralCommand.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/KeyDevices/KeyLockId.h"
#include "core/KeyDevices/DevicePlatformType.h"
#include "core/KeyDevices/FobCommands.h"
#include "platform/Bluetooth/BluetoothAdvertisement.h"
#include "platform/Bluetooth/memory/MemoryBluetoothPeripheral.h"

namespace quillmar::test {

// A phone running the phone-key application while it waits to be paired. It says so in a pairing
// text ("QMG", mode digit, the serial's last four hex digits, device-type digit), either as its local
// name or, without "QMG", after the two company-id bytes of its manufacturer data; and it names its
// pairing service in the advertisement, in the overflow area a backgrounded phone uses, or nowhere.
// Its GATT server offers that pairing service.
//
// Once paired it serves the Key Service instead (`serveKeyService`): it speaks the key commands under
// each pairing's AES key, asks for salts when subscribed, answers a salt with its key status, a read
// with an acknowledgement and an approval request as scripted, and records what it was sent.
class SimulatedPhoneKey {
public:
    enum class TextIn { localName, manufacturerData };
    enum class ServiceIn { serviceUuids, overflow, nowhere };
    // How a salt is answered: with it, with another salt, sealed under another key, or not at all.
    enum class StatusAnswer { verify, wrongSalt, wrongKey, silence };
    // How an approval request is answered; `approveOtherChallenge` approves with a wrong challenge.
    enum class ApprovalAnswer { approve, deny, approveOtherChallenge, silence };
    // One lock pairing the phone holds: this computer's key-lock id for it and the shared key.
    struct Pairing {
        KeyLockId keyLockId;
        EncryptionKey encryptionKey;
    };

    explicit SimulatedPhoneKey(PairingMode mode = PairingMode::firstTime, QString serialDigits = QStringLiteral("4E5F"),
        DevicePlatformType deviceType = DevicePlatformType::iPhone)
        : m_mode(mode)
        , m_serialDigits(std::move(serialDigits))
        , m_deviceType(deviceType)
    {
    }

    PairingMode mode() const { return m_mode; }
    // The serial number's last four hex digits, as the pairing text shows them.
    const QString& serialDigits() const { return m_serialDigits; }
    void setMode(PairingMode mode) { m_mode = mode; }
    void setTextIn(TextIn where) { m_textIn = where; }
    void setServiceIn(ServiceIn where) { m_serviceIn = where; }
    // Services advertised before the pairing service, or alone when it goes elsewhere.
    void setOtherServices(QList<QUuid> services) { m_otherServices = std::move(services); }
    // Replaces the pairing text, for a phone advertising something else.
    void setPairingText(std::optional<QString> text) { m_text = std::move(text); }

    // "QMG" + mode + serial digits + device type, unless replaced.
    QString pairingText() const;
    // The pairing service of the current mode.
    QUuid pairingService() const;
    platform::BluetoothAdvertisement report() const;
    platform::MemoryBluetoothPeripheral::GattTable gattTable() const;

    // Where the phone serves its Key Service: a GATT table to put up and a way to notify its key-command
    // characteristic. The host calls `subscriptionChanged` when the computer switches notifications.
    struct Host {
        std::function<void(platform::MemoryBluetoothPeripheral::GattTable)> serve;
        std::function<void(const QByteArray&)> notify;
    };
    // Puts the Key Service on `peripheral` (replacing its table); the phone must outlive its use.
    void serveKeyService(std::shared_ptr<platform::MemoryBluetoothPeripheral> peripheral, QList<Pairing> pairings);
    void serveKeyService(Host host, QList<Pairing> pairings);
    void subscriptionChanged(bool on);
    // A pairing whose lock part the phone takes from the first salt the computer sends for its serial, for
    // a host that cannot know this computer's lock id beforehand.
    void adoptLockOfFirstSalt(EncryptionKey encryptionKey) { m_unboundKey = std::move(encryptionKey); }
    void setStatusAnswer(StatusAnswer answer) { m_statusAnswer = answer; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    void setApprovalAnswer(ApprovalAnswer answer) { m_approvalAnswer = answer; }
    void setRequestSaltOnSubscribe(bool request) { m_requestSaltOnSubscribe = request; }
    // The next write is answered with `error`, and the phone does nothing with it.
    void failNextWrite(platform::BluetoothError error) { m_writeError = std::move(error); }
    void setReadError(std::optional<platform::BluetoothError> error) { m_readError = std::move(error); }
    // Notifies a command of its own.
    void requestSalt(const QList<KeyLockId>& keyLockIds = {});
    void sendKeyStatus(const KeyLockId& keyLockId, const Salt& salt, bool enabled = true);
    void send(const QByteArray& value);
    // What the computer wrote, in order; the salts as the phone opened them.
    const QList<CentralCommand>& received() const { return m_received; }
    template <typename Case> QList<Case> receivedOf() const
    {
        QList<Case> found;
        for (const CentralCommand& command : m_received) {
            if (const Case* match = command.as<Case>()) {
                found.append(*match);
            }
        }
        return found;
    }
    const QList<Salt>& openedSalts() const { return m_openedSalts; }
    void clearReceived()
    {
        m_received.clear();
        m_openedSalts.clear();
    }

private:
    void received(const QByteArray& value);
    const Pairing* pairing(const KeyLockId& keyLockId) const;

    PairingMode m_mode;
    QString m_serialDigits;
    DevicePlatformType m_deviceType;
    TextIn m_textIn = TextIn::localName;
    ServiceIn m_serviceIn = ServiceIn::serviceUuids;
    std::optional<QString> m_text;
    QList<QUuid> m_otherServices;

    Host m_host;
    QList<Pairing> m_pairings;
    std::optional<EncryptionKey> m_unboundKey;
    StatusAnswer m_statusAnswer = StatusAnswer::verify;
    ApprovalAnswer m_approvalAnswer = ApprovalAnswer::silence;
    bool m_enabled = true;
    bool m_requestSaltOnSubscribe = true;
    std::optional<platform::BluetoothError> m_writeError;
    std::optional<platform::BluetoothError> m_readError;
    QList<CentralCommand> m_received;
    QList<Salt> m_openedSalts;
};

} // namespace quillmar::test
