#include "tests/support/PairingPhoneCentral.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "core/Crypto/SecureRandom.h"
#include "core/KeyDevices/DTU.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "platform/Bluetooth/BluetoothPeripheralManager.h"
#include "platform/Bluetooth/memory/MemoryBluetoothCentral.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "tests/support/FakeBluez.h"

namespace quillmar::test {

namespace {

constexpr int AnswerTimeoutMs = 5000;

QUuid fob()
{
    return GattServices::fobService().rawValue();
}

} // namespace

namespace {

// Waits for an answer that `answer` finds, processing events meanwhile.
template <typename Find> PairingPhoneCentral::Answer waitFor(Find answer)
{
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    while (!deadline.hasExpired()) {
        if (const std::optional<PairingPhoneCentral::Answer> found = answer()) {
            return *found;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return {};
}

} // namespace

PairingPhoneCentral::PairingPhoneCentral(platform::MemoryBluetoothRadio& radio, QUuid identifier)
    : m_central(radio.central(identifier))
    , m_keyPair(*EllipticCurve::generateKeyPair())
{
    const std::shared_ptr<platform::MemoryBluetoothCentral> central = m_central;
    m_request = [&radio, central](const QUuid& characteristic, const std::optional<QByteArray>& write) {
        const quint64 id
            = write ? radio.write(central, fob(), characteristic, *write) : radio.read(central, fob(), characteristic);
        return waitFor([central, id]() -> std::optional<Answer> {
            for (const platform::MemoryBluetoothCentral::Response& response : central->responses()) {
                if (response.requestId == id) {
                    return Answer { response.result, response.value };
                }
            }
            return std::nullopt;
        });
    };
}

PairingPhoneCentral::PairingPhoneCentral(FakeBluez& bluez, const QString& device)
    : m_keyPair(*EllipticCurve::generateKeyPair())
{
    bluez.connectCentral(device);
    m_request = [&bluez, device](const QUuid& characteristic, const std::optional<QByteArray>& write) {
        const int id
            = write ? bluez.centralWrite(device, characteristic, *write) : bluez.centralRead(device, characteristic);
        return waitFor([&bluez, id]() -> std::optional<Answer> {
            if (const std::optional<FakeBluez::CentralAnswer> answer = bluez.centralAnswer(id)) {
                return Answer { answer->att, answer->value };
            }
            return std::nullopt;
        });
    };
}

QUuid PairingPhoneCentral::identifier() const
{
    return m_central ? m_central->identifier() : QUuid();
}

PairingPhoneCentral::Answer PairingPhoneCentral::request(
    const QUuid& characteristic, const std::optional<QByteArray>& write)
{
    return m_request(characteristic, write);
}

PairingPhoneCentral::Answer PairingPhoneCentral::command(ControlPoint command)
{
    return writeControlPoint(controlPointData(command));
}

PairingPhoneCentral::Answer PairingPhoneCentral::writeControlPoint(const QByteArray& bytes)
{
    return request(GattCharacteristics::controlPoint().rawValue(), bytes);
}

PairingPhoneCentral::Answer PairingPhoneCentral::readControlPoint()
{
    return request(GattCharacteristics::controlPoint().rawValue());
}

PairingPhoneCentral::Answer PairingPhoneCentral::readData()
{
    return request(GattCharacteristics::quillmar().rawValue());
}

PairingPhoneCentral::Answer PairingPhoneCentral::writeData(const QByteArray& bytes)
{
    return request(GattCharacteristics::quillmar().rawValue(), bytes);
}

PairingPhoneCentral::Answer PairingPhoneCentral::readStatus()
{
    return request(GattCharacteristics::status().rawValue());
}

bool PairingPhoneCentral::fail(const QString& step)
{
    m_failure = step;
    return false;
}

std::optional<EncryptionKey> PairingPhoneCentral::pairFirstTime()
{
    using platform::BluetoothAttResult::success;
    m_failure.clear();
    if (command(ControlPoint::readFob).result != success) {
        fail(QStringLiteral("read fob"));
        return std::nullopt;
    }
    QByteArray lockKey(1, EllipticCurve::publicKeyHeader);
    for (int part = 0; part < 4; ++part) {
        const Answer answer = readData();
        if (answer.result != success) {
            fail(QStringLiteral("lock key"));
            return std::nullopt;
        }
        lockKey += answer.value;
    }
    if (command(ControlPoint::writeFob).result != success
        || writeData(m_keyPair.publicKey().mid(1)).result != success) {
        fail(QStringLiteral("phone key"));
        return std::nullopt;
    }
    if (command(ControlPoint::readSalt).result != success) {
        fail(QStringLiteral("read salt"));
        return std::nullopt;
    }
    const Answer salt = readData();
    const std::optional<EncryptionKey> key
        = salt.result == success ? m_keyPair.deriveKey(lockKey, Salt(salt.value)) : std::nullopt;
    if (!key) {
        fail(QStringLiteral("shared key"));
        return std::nullopt;
    }
    if (command(ControlPoint::verifyFobKey).result != success) {
        fail(QStringLiteral("verify fob key"));
        return std::nullopt;
    }
    const Answer challenge = readData();
    const auto plain = key->decrypt(Encrypted<QByteArray>(challenge.value), EncryptionKey::Padding::None);
    if (challenge.result != success || !plain || writeData(*plain).result != success) {
        fail(QStringLiteral("lock challenge"));
        return std::nullopt;
    }
    const Answer status = readStatus();
    if (status.result != success || status.value != QByteArray(1, '\x01')) {
        fail(QStringLiteral("status"));
        return std::nullopt;
    }
    if (!finishWith(*key)) {
        return std::nullopt;
    }
    return key;
}

std::optional<EncryptionKey> PairingPhoneCentral::pairAdditional(const EncryptionKey& existing)
{
    using platform::BluetoothAttResult::success;
    m_failure.clear();
    if (command(ControlPoint::readFob).result != success || command(ControlPoint::readSalt).result != success) {
        fail(QStringLiteral("read salt"));
        return std::nullopt;
    }
    const Answer salt = readData();
    if (salt.result != success || !existing.salt() || salt.value != existing.salt()->rawValue()) {
        fail(QStringLiteral("existing salt"));
        return std::nullopt;
    }
    if (!finishWith(existing)) {
        return std::nullopt;
    }
    return existing;
}

bool PairingPhoneCentral::finishWith(const EncryptionKey& key)
{
    using platform::BluetoothAttResult::success;
    if (command(ControlPoint::verifyLockKey).result != success) {
        return fail(QStringLiteral("verify lock key"));
    }
    const QByteArray challenge = SecureRandom::randomBytes(16);
    const auto sealed = key.encrypt(challenge, EncryptionKey::Padding::None);
    if (!sealed || writeData(sealed->rawValue()).result != success) {
        return fail(QStringLiteral("phone challenge"));
    }
    const Answer reply = readData();
    if (reply.result != success || reply.value != challenge) {
        return fail(QStringLiteral("phone challenge reply"));
    }
    if (command(ControlPoint::dateUpdate).result != success) {
        return fail(QStringLiteral("date update"));
    }
    const std::optional<DTU> date = DTU::challenge(key);
    if (!date || writeData(date->encryptedData()).result != success) {
        return fail(QStringLiteral("date block"));
    }
    const Answer dateReply = readData();
    if (dateReply.result != success || !date->verify(EncryptedBlock(dateReply.value), key)) {
        return fail(QStringLiteral("date reply"));
    }
    return true;
}

} // namespace quillmar::test
