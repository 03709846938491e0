#pragma once

#include <memory>
#include <optional>

#include <QHash>
#include <QList>
#include <QObject>

#include "app/KeyAuth/CentralCommand.h"
#include "app/KeyAuth/KeyStatusData.h"
#include "app/KeyAuth/PeripheralCommand.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/KeyDevices/KeyLockId.h"
#include "platform/Bluetooth/memory/MemoryBluetoothCentral.h"

namespace quillmar::platform {
class MemoryBluetoothRadio;
}

namespace quillmar::test {

class FakeBluez;

// A phone running the phone-key application that uses this computer as a lock: a central on the
// simulated radio that subscribes to the Key Service and plays the phone's side of the key commands
// with real crypto, on the simulated radio or as a device of the fake BlueZ. Asked for salts, it writes a fresh salt
// for each lock pairing it holds, sealed under that pairing's key; given a key status it opens it, checks the salt it
// sent came back, keeps the enabled flag and writes its verdict. It records every command notified to it and every ATT
// result it was answered with.
class SimulatedPhoneCentral : public QObject {
    Q_OBJECT

public:
    // How the phone answers a key status: with its real verdict, always with failure, or not at all.
    enum class Verdict { honest, fail, silence };
    // One lock pairing the phone holds: this computer's key-lock id for it and the shared key.
    struct Pairing {
        KeyLockId keyLockId;
        EncryptionKey encryptionKey;
    };

    SimulatedPhoneCentral(platform::MemoryBluetoothRadio& radio, QUuid identifier, QList<Pairing> pairings = {},
        QObject* parent = nullptr);
    // The phone as the fake BlueZ's device at `devicePath`. BlueZ does not say who switched
    // notifications on, so `subscribe` also writes the lock name, as the phone application does.
    SimulatedPhoneCentral(
        FakeBluez& bluez, QString devicePath, QList<Pairing> pairings = {}, QObject* parent = nullptr);

    // On the simulated radio only.
    const std::shared_ptr<platform::MemoryBluetoothCentral>& central() const { return m_central; }
    void setPairings(QList<Pairing> pairings) { m_pairings = std::move(pairings); }
    void setVerdict(Verdict verdict) { m_verdict = verdict; }
    // Whether a salt request is answered at all.
    void setAnswersSaltRequests(bool answers) { m_answersSaltRequests = answers; }

    // Subscribes to the key-command characteristic; false when the radio refused.
    bool subscribe(const QString& lockName = QStringLiteral("Phone"));
    void unsubscribe();
    void disconnect();

    // Writes of its own; each returns the request id its answer is recorded under.
    quint64 write(const CentralCommand& command);
    quint64 writeRaw(const QByteArray& value);
    quint64 keyUpdateSalt(const KeyLockId& keyLockId);
    quint64 read();

    // The ATT result of a request; nothing while it is unanswered.
    std::optional<int> result(quint64 requestId) const;
    // Every command notified to the phone, in order.
    const QList<PeripheralCommand>& received() const { return m_received; }
    template <typename Case> QList<Case> receivedOf() const
    {
        QList<Case> cases;
        for (const PeripheralCommand& command : m_received) {
            if (const Case* found = command.as<Case>()) {
                cases.append(*found);
            }
        }
        return cases;
    }
    // The key statuses the phone opened, by key-lock id, latest last.
    QList<KeyStatusData> statuses(const KeyLockId& keyLockId) const { return m_statuses.value(keyLockId.id()); }
    // Key statuses that did not open or did not carry the salt last sent.
    int rejectedStatuses() const { return m_rejectedStatuses; }

Q_SIGNALS:
    void commandReceived();

private:
    void onNotified(const QUuid& characteristic, const QByteArray& value);
    const Pairing* pairing(const KeyLockId& keyLockId) const;

    platform::MemoryBluetoothRadio* m_radio = nullptr;
    std::shared_ptr<platform::MemoryBluetoothCentral> m_central;
    FakeBluez* m_bluez = nullptr;
    QString m_devicePath;
    // The fake's request numbers, by the ids this phone hands out.
    QHash<quint64, int> m_bluezRequests;
    QList<Pairing> m_pairings;
    Verdict m_verdict = Verdict::honest;
    bool m_answersSaltRequests = true;
    // The salt last sent for each key-lock id.
    QHash<QString, Salt> m_sentSalts;
    QHash<QString, QList<KeyStatusData>> m_statuses;
    QList<PeripheralCommand> m_received;
    int m_rejectedStatuses = 0;
};

} // namespace quillmar::test
