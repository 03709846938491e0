#include "tests/support/SimulatedPairingPeer.h"

#include <QTimer>

#include "core/Crypto/SecureRandom.h"
#include "core/KeyDevices/DTU.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "platform/Bluetooth/BluetoothError.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"

namespace quillmar::test {

SimulatedPairingPeer::SimulatedPairingPeer(platform::MemoryBluetoothRadio& radio,
    std::shared_ptr<platform::MemoryBluetoothPeripheral> peripheral, SerialNumber serialNumber,
    platform::BluetoothAdvertisement report)
    : SimulatedPairingPeer(std::move(serialNumber),
        Air { [&radio, peripheral, report] { radio.advertise(peripheral, report, -50); },
            [peripheral] { return peripheral->state() != platform::BluetoothPeripheral::LinkState::disconnected; },
            [&radio, peripheral] { radio.simulateDisconnect(peripheral); } })
{
    connect(peripheral.get(), &platform::BluetoothPeripheral::stateChanged, this,
        [this](platform::BluetoothPeripheral::LinkState state) {
            if (state == platform::BluetoothPeripheral::LinkState::disconnected) {
                linkDropped();
            }
        });
}

SimulatedPairingPeer::SimulatedPairingPeer(SerialNumber serialNumber, Air air, QObject* parent)
    : QObject(parent)
    , m_serialNumber(std::move(serialNumber))
    , m_air(std::move(air))
    , m_keyPair(*EllipticCurve::generateKeyPair())
    , m_salt(SecureRandom::randomBytes(16))
{
    // Like a real device it keeps advertising until someone connects, so a central that starts its
    // search a moment later still finds it.
    m_advertising = new QTimer(this);
    m_advertising->setInterval(5);
    connect(m_advertising, &QTimer::timeout, this, [this] {
        if (m_air.isConnected()) {
            m_advertising->stop();
            return;
        }
        m_air.advertise();
    });
}

// Off the link the device makes its copy of the key, then advertises again to be reconnected.
void SimulatedPairingPeer::linkDropped()
{
    ++m_disconnections;
    if (!m_makingKey) {
        return;
    }
    makeKey();
    if (m_fault != Fault::staysAway) {
        m_advertising->start();
    }
}

void SimulatedPairingPeer::makeKey()
{
    m_makingKey = false;
    m_agreedKey = m_keyPair.deriveKey(QByteArray(1, EllipticCurve::publicKeyHeader) + m_centralPublicKey, Salt(m_salt));
}

void SimulatedPairingPeer::holdKeyAgreedWith(const QByteArray& centralPublicKey)
{
    m_agreedKey = m_keyPair.deriveKey(centralPublicKey, Salt(m_salt));
}

platform::MemoryBluetoothPeripheral::GattTable SimulatedPairingPeer::gattTable()
{
    using Characteristic = platform::MemoryBluetoothPeripheral::Characteristic;
    platform::MemoryBluetoothPeripheral::GattTable table;
    const QUuid fob = GattServices::fobService().rawValue();
    table[fob][GattCharacteristics::controlPoint().rawValue()]
        = Characteristic { {}, [this](const QByteArray& value) {
                              if (value.size() == 1) {
                                  if (const auto command = enumFromRawValue<ControlPoint>(int(value.front()))) {
                                      commandWritten(*command);
                                  }
                              }
                          } };
    table[fob][GattCharacteristics::quillmar().rawValue()]
        = Characteristic { [this] { return dataRead(); }, [this](const QByteArray& value) { dataWritten(value); } };
    table[fob][GattCharacteristics::status().rawValue()] = Characteristic { [this] { return statusRead(); }, {} };
    if (m_fault != Fault::noSerialCharacteristic) {
        const QByteArray serial = m_fault == Fault::shortSerial ? m_serialNumber.data().left(5) : m_serialNumber.data();
        table[GattServices::deviceInfo().rawValue()][GattCharacteristics::serialNumber().rawValue()]
            = Characteristic { [serial] { return serial; }, {} };
    }
    if (m_fault == Fault::serialUnderBothServices) {
        const QByteArray serial = m_serialNumber.data();
        table[GattServices::quillmarGo().rawValue()][GattCharacteristics::serialNumber().rawValue()]
            = Characteristic { [serial] { return serial; }, {} };
    }
    return table;
}

void SimulatedPairingPeer::commandWritten(ControlPoint command)
{
    m_commands.append(command);
    m_command = command;
    switch (command) {
    case ControlPoint::readFob:
        m_keyLeft = m_fault == Fault::keyOffCurve ? QByteArray(64, '\x07') : m_keyPair.publicKey().mid(1);
        if (m_fault == Fault::longKey) {
            m_keyLeft += QByteArray(16, '\x01');
        }
        break;
    case ControlPoint::writeFob:
        m_centralPublicKey.clear();
        break;
    case ControlPoint::generateSharedSecret:
        m_makingKey = true;
        break;
    case ControlPoint::verifyFobKey: {
        // A link that stayed up (another role of the device holds it) did not stop the key being made:
        // the device made it on that link.
        if (m_makingKey) {
            makeKey();
        }
        if (!m_agreedKey) {
            m_status = QByteArray(1, '\x00');
            m_challenge.clear();
            break;
        }
        const QByteArray random = SecureRandom::randomBytes(16);
        m_status = QByteArray(1, '\x00');
        m_reply = random;
        m_challenge = m_agreedKey->encrypt(random, EncryptionKey::Padding::None)->rawValue();
        if (m_fault == Fault::shortFobChallenge) {
            m_challenge.chop(1);
        }
        break;
    }
    default:
        break;
    }
    if (m_disconnectOn == command) {
        QTimer::singleShot(0, this, [this] { m_air.dropLink(); });
    }
}

void SimulatedPairingPeer::dataWritten(const QByteArray& value)
{
    m_dataWrites.append(value.size());
    switch (m_command.value_or(ControlPoint::readFob)) {
    case ControlPoint::writeFob:
        m_centralPublicKey += value;
        break;
    case ControlPoint::verifyFobKey:
        m_status = value == m_reply ? QByteArray(1, '\x01') : QByteArray(1, '\x00');
        if (m_fault == Fault::statusRejected) {
            m_status = QByteArray(1, '\x02');
        } else if (m_fault == Fault::statusTooLong) {
            m_status = QByteArray::fromHex("0102");
        }
        break;
    case ControlPoint::verifyLockKey: {
        const auto plain = m_agreedKey->decrypt(Encrypted<QByteArray>(value), EncryptionKey::Padding::None);
        m_reply = plain.value_or(QByteArray());
        if (m_fault == Fault::shortLockReply) {
            m_reply.chop(1);
        } else if (m_fault == Fault::wrongLockReply && !m_reply.isEmpty()) {
            m_reply[0] = char(m_reply[0] ^ 0x01);
        }
        break;
    }
    case ControlPoint::dateUpdate: {
        const std::optional<DTU> answer = DTU::answer(value, *m_agreedKey, m_clock);
        m_reply = answer ? answer->encryptedData() : QByteArray();
        if (m_fault == Fault::wrongDateReply) {
            m_reply = SecureRandom::randomBytes(16);
        }
        break;
    }
    default:
        break;
    }
}

QByteArray SimulatedPairingPeer::dataRead()
{
    if (m_silentAfter && m_commands.contains(*m_silentAfter)) {
        throw platform::BluetoothError(platform::BluetoothError::Kind::timedOut, QStringLiteral("No answer"));
    }
    switch (m_command.value_or(ControlPoint::writeFob)) {
    case ControlPoint::readFob: {
        const qsizetype length = m_fault == Fault::longKey ? 48 : m_keyPartLength;
        const QByteArray part = m_keyLeft.left(length);
        m_keyLeft = m_keyLeft.mid(length);
        return part;
    }
    case ControlPoint::readSalt:
        return m_fault == Fault::emptySalt ? QByteArray() : m_salt;
    case ControlPoint::verifyFobKey:
        return m_challenge;
    case ControlPoint::verifyLockKey:
    case ControlPoint::dateUpdate:
        return m_reply;
    default:
        return {};
    }
}

QByteArray SimulatedPairingPeer::statusRead()
{
    return m_status;
}

} // namespace quillmar::test
