#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QUuid>

#include "core/Crypto/EllipticCurve.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/KeyDevices/FobCommands.h"

namespace quillmar::platform {
class MemoryBluetoothCentral;
class MemoryBluetoothRadio;
} // namespace quillmar::platform

namespace quillmar::test {

class FakeBluez;

// A phone pairing with this computer as a lock on the simulated radio, the way the phone-key
// application does it: the fob commands on the control point, its own P-256 key pair, the shared key
// derived with real crypto, both challenges and the date update. Each request waits for its answer.
// It talks over the simulated radio, or as a device of the fake BlueZ that the computer's BlueZ
// backend serves.
class PairingPhoneCentral {
public:
    // An ATT result (-1 when none came) and the value read.
    struct Answer {
        int result = -1;
        QByteArray value;

        friend bool operator==(const Answer&, const Answer&) = default;
    };

    explicit PairingPhoneCentral(platform::MemoryBluetoothRadio& radio, QUuid identifier = QUuid::createUuid());
    // The device `device` (its object path) of `bluez`, connected first.
    PairingPhoneCentral(FakeBluez& bluez, const QString& device);

    // The simulated radio's central; none over the fake BlueZ.
    const std::shared_ptr<platform::MemoryBluetoothCentral>& central() const { return m_central; }
    QUuid identifier() const;
    const EllipticCurve& keyPair() const { return m_keyPair; }

    Answer command(ControlPoint command);
    // Raw bytes written to the control point.
    Answer writeControlPoint(const QByteArray& bytes);
    Answer readControlPoint();
    Answer readData();
    Answer writeData(const QByteArray& bytes);
    Answer readStatus();

    // The whole first-time exchange; the key both sides then hold, or nothing, with the failed step
    // in `failure()`.
    std::optional<EncryptionKey> pairFirstTime();
    // An additional pairing with the key the phone already shares with this computer.
    std::optional<EncryptionKey> pairAdditional(const EncryptionKey& existing);
    const QString& failure() const { return m_failure; }

private:
    // Sends a read (no value) or a write and waits for its answer.
    using Request = std::function<Answer(const QUuid& characteristic, const std::optional<QByteArray>& write)>;

    Answer request(const QUuid& characteristic, const std::optional<QByteArray>& write = std::nullopt);
    // The lock challenge and the date update, common to both pairings.
    bool finishWith(const EncryptionKey& key);
    bool fail(const QString& step);

    std::shared_ptr<platform::MemoryBluetoothCentral> m_central;
    Request m_request;
    EllipticCurve m_keyPair;
    QString m_failure;
};

} // namespace quillmar::test
