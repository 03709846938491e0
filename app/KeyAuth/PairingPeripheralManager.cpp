#include "app/KeyAuth/PairingPeripheralManager.h"

#include <QTimer>

#include "base/EnumTable.h"
#include "base/QMLogger.h"
#include "core/Crypto/Bytes.h"
#include "core/KeyDevices/FobCommands.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "core/KeyDevices/Lock.h"
#include "platform/Bluetooth/BluetoothCentral.h"
#include "platform/Bluetooth/BluetoothRadio.h"

namespace quillmar {

namespace {

using platform::BluetoothAttResult::insufficientEncryption;
using platform::BluetoothAttResult::requestNotSupported;
using platform::BluetoothAttResult::success;
using platform::BluetoothAttResult::unlikelyError;
using Characteristic = platform::BluetoothGattCharacteristic;
using Code = PairingPeripheralManager::PairingError::Code;
using Kind = PairingPeripheralManager::State::Kind;

const QMLogger& pairingPeripheralLog()
{
    return QMLogger::pairingPeripheral();
}

QString errorText(Code code, const QString& detail)
{
    switch (code) {
    case Code::unknownCommand:
        return QStringLiteral("Unknown Command ") + detail;
    case Code::unlikelyError:
        return QStringLiteral("Unlikely Error ") + detail;
    case Code::success:
        return QStringLiteral("Success");
    case Code::userCancelled:
        return QStringLiteral("User cancelled");
    case Code::insufficientEncryption:
        return QStringLiteral("Insufficient Encryption");
    }
    return {};
}

PairingPeripheralManager::State makeState(Kind kind, QByteArray publicKey = {}, std::optional<Salt> salt = std::nullopt,
    std::optional<EncryptionKey> encryptionKey = std::nullopt)
{
    PairingPeripheralManager::State state;
    state.kind = kind;
    state.publicKey = std::move(publicKey);
    state.salt = std::move(salt);
    state.encryptionKey = std::move(encryptionKey);
    return state;
}

PairingPeripheralManager::PairingError ok()
{
    return PairingPeripheralManager::PairingError(Code::success);
}

PairingPeripheralManager::PairingError unhandled(const PairingPeripheralManager::State& state)
{
    pairingPeripheralLog().error(u"Unhandled state %s", { state.description() });
    return PairingPeripheralManager::PairingError(
        Code::unlikelyError, QStringLiteral("Unhandled state ") + state.description());
}

// The phone's services and this computer's fob service. The exchange's characteristics need an
// encrypted link: the phone bonds once, and its identity address keeps its lock's central id stable.
platform::BluetoothGattService quillmarGoService(const SerialNumber& serialNumber)
{
    return { GattServices::quillmarGo().rawValue(), true,
        { Characteristic { GattCharacteristics::serialNumber().rawValue(), Characteristic::read,
            Characteristic::readable, serialNumber.data() } } };
}

platform::BluetoothGattService fobService()
{
    constexpr int readWrite = Characteristic::read | Characteristic::writeWithoutResponse | Characteristic::write;
    constexpr int encrypted = Characteristic::readEncryptionRequired | Characteristic::writeEncryptionRequired;
    return { GattServices::fobService().rawValue(), true,
        { Characteristic { GattCharacteristics::controlPoint().rawValue(), readWrite, encrypted, std::nullopt },
            Characteristic { GattCharacteristics::quillmar().rawValue(), readWrite | Characteristic::notify, encrypted,
                std::nullopt },
            Characteristic { GattCharacteristics::status().rawValue(), Characteristic::read,
                Characteristic::readEncryptionRequired, std::nullopt } } };
}

} // namespace

const QUuid PairingPeripheralManager::DummyPrimaryService
    = QUuid(QStringLiteral("07023FE9-D6F6-4CCC-87CA-3662A98ACE04"));
const QUuid PairingPeripheralManager::DummySecondaryService
    = QUuid(QStringLiteral("02772EA8-6B68-4FE6-8560-ADAB31006ABE"));

PairingPeripheralManager::PairingError::PairingError(Code code, QString detail)
    : Error(errorText(code, detail))
    , m_code(code)
    , m_detail(std::move(detail))
{
}

int PairingPeripheralManager::PairingError::readResult() const
{
    switch (m_code) {
    case Code::unknownCommand:
    case Code::unlikelyError:
        return unlikelyError;
    case Code::success:
    case Code::userCancelled:
        return success;
    case Code::insufficientEncryption:
        return insufficientEncryption;
    }
    return unlikelyError;
}

int PairingPeripheralManager::PairingError::writeResult() const
{
    return m_code == Code::unknownCommand ? requestNotSupported : readResult();
}

QString PairingPeripheralManager::State::description() const
{
    switch (kind) {
    case Kind::sendingLocalPublicKey:
        return QStringLiteral("Sending Local Public Key");
    case Kind::receivingRemotePublicKey:
        return QStringLiteral("Receiving Remote Public Key");
    case Kind::sendingSalt:
        return QStringLiteral("Sending Salt");
    case Kind::verifyingLocalKey:
        return QStringLiteral("Verifying Local Key");
    case Kind::localKeyVerified:
        return QStringLiteral("Local Key Verified");
    case Kind::waitingRemoteKey:
        return QStringLiteral("Waiting Remote Key");
    case Kind::verifyingRemoteKey:
        return QStringLiteral("Verifying Remote Key");
    case Kind::dateUpdate:
        return QStringLiteral("Date Time Update");
    case Kind::initial:
        return QStringLiteral("Initial");
    }
    return {};
}

std::unique_ptr<PairingPeripheralManager> PairingPeripheralManager::make(platform::BluetoothRadio& radio,
    SerialNumber serialNumber, LockId lockId, std::optional<EncryptionKey> existingEncryptionKey)
{
    std::optional<EllipticCurve> keyPair;
    if (existingEncryptionKey && existingEncryptionKey->keyPair()) {
        keyPair = existingEncryptionKey->keyPair();
    } else {
        keyPair = EllipticCurve::generateKeyPair();
    }
    if (!keyPair) {
        return nullptr;
    }
    std::unique_ptr<PairingPeripheralManager> manager(new PairingPeripheralManager(
        std::move(serialNumber), std::move(lockId), std::move(existingEncryptionKey), std::move(*keyPair)));
    manager->m_manager = radio.makePeripheralManager(*manager, platform::BluetoothPeripheralManagerOptions {});
    // The exchange needs an encrypted link: a phone that has not bonded with this computer is asked to
    // now, once, while the pairing screen runs.
    manager->m_manager->setBondsConnectedCentrals(true);
    return manager;
}

PairingPeripheralManager::PairingPeripheralManager(
    SerialNumber serialNumber, LockId lockId, std::optional<EncryptionKey> existingEncryptionKey, EllipticCurve keyPair)
    : m_existingEncryptionKey(std::move(existingEncryptionKey))
    , m_serialNumber(std::move(serialNumber))
    , m_lockId(std::move(lockId))
    , m_keyPair(std::move(keyPair))
{
}

PairingPeripheralManager::~PairingPeripheralManager()
{
    if (m_manager) {
        m_manager->stopAdvertising();
    }
}

platform::BluetoothRadio::State PairingPeripheralManager::radioState() const
{
    return m_manager ? m_manager->state() : m_radioState;
}

QString PairingPeripheralManager::localName() const
{
    return QStringLiteral("QMG") + (m_existingEncryptionKey ? u'1' : u'0') + m_serialNumber.last4DigitSerialNumber();
}

void PairingPeripheralManager::start()
{
    if (m_manager->isAdvertising()) {
        m_manager->stopAdvertising();
    }
    // A later power-on starts again: the services are published once, not once per start.
    m_manager->removeAllServices();
    m_manager->addService(quillmarGoService(m_serialNumber));
    m_manager->addService(fobService());
    const bool additional = m_existingEncryptionKey.has_value();
    pairingPeripheralLog().info(
        u"Pairing mode: %s", { enumText(additional ? PairingMode::additional : PairingMode::firstTime) });
    if (additional) {
        // Published only: the name's mode digit tells the phone, and one UUID list fits the advertisement.
        m_manager->addService({ GattServices::quillmarGoAdditional().rawValue(), false, {} });
    }
    m_manager->startAdvertising({ localName(), { GattServices::quillmarGo().rawValue() } });
}

void PairingPeripheralManager::stop()
{
    // Both taken out first: the completion may stop the pairing itself.
    const Completion completion = std::exchange(m_completion, nullptr);
    const Progress progress = std::exchange(m_progress, nullptr);
    if (!completion && !progress) {
        return;
    }
    if (completion) {
        completion(PairingError(Code::userCancelled));
    }
    pairingPeripheralLog().info(u"Stop Paring PeripheralManager");
    m_manager->stopAdvertising();
    m_manager->removeAllServices();
    m_manager->addService({ DummyPrimaryService, true, {} });
    m_manager->addService({ DummySecondaryService, false, {} });
    m_manager->startAdvertising({ DummyName.toString(), { DummyPrimaryService } });
}

void PairingPeripheralManager::peripheralManagerDidUpdateState(platform::BluetoothRadio::State state)
{
    m_radioState = state;
    pairingPeripheralLog().info(u"PairingPeripheralManager: %{public}s", { enumText(state) });
    // A stopped pairing stays stopped: nothing would hear of a phone that paired now.
    if (state == platform::BluetoothRadio::State::poweredOn && (m_progress || m_completion)) {
        start();
    }
}

void PairingPeripheralManager::peripheralManagerDidAddService(
    const QUuid& service, const std::optional<platform::BluetoothError>&)
{
    pairingPeripheralLog().info(u"Did add service %@ %s to %@",
        { displayName(ServiceId(service)), QString(), QStringLiteral("PairingPeripheralManager") });
}

void PairingPeripheralManager::peripheralManagerDidStartAdvertising(
    const std::optional<platform::BluetoothError>& error)
{
    if (error) {
        pairingPeripheralLog().error(u"Failed to start advertising %{public}@", { LogArgument(*error) });
        return;
    }
    pairingPeripheralLog().info(u"Did start advertising");
}

bool PairingPeripheralManager::isPairingCentral(const std::shared_ptr<platform::BluetoothCentral>& central)
{
    const QUuid identifier = central ? central->identifier() : QUuid();
    if (m_central.isNull()) {
        m_central = identifier;
    }
    return m_central == identifier;
}

void PairingPeripheralManager::peripheralManagerDidReceiveRead(const platform::BluetoothAttRequest& request)
{
    const std::optional<ReadingCharacteristic> characteristic
        = readingCharacteristic(CharacteristicId(request.characteristic));
    if (!characteristic) {
        // The control point is readable but has nothing to say; the pairing goes on.
        pairingPeripheralLog().error(u"Unknown read: %@", { request.description() });
        m_manager->respond(request, unlikelyError);
        return;
    }
    pairingPeripheralLog().debug(
        u"Receive read. Characteristic: \"%s\" state: \"%s\"", { enumText(*characteristic), m_state.description() });
    if (!isPairingCentral(request.central)) {
        // Another phone in range must not disturb, nor end, this pairing.
        m_manager->respond(request, unlikelyError);
        return;
    }
    switch (*characteristic) {
    case ReadingCharacteristic::serialNumber:
        m_manager->respond(request, success, m_serialNumber.data());
        return;
    case ReadingCharacteristic::quillmar: {
        QByteArray value;
        const Kind before = m_state.kind;
        const PairingError result = handleRead(value);
        m_manager->respond(request, result.readResult(), value);
        if (!result.isSuccess()) {
            complete(result);
        } else if (before == Kind::dateUpdate) {
            completePairing(*m_state.encryptionKey, request.central);
        }
        return;
    }
    case ReadingCharacteristic::status: {
        QByteArray value;
        if (m_state.kind == Kind::localKeyVerified) {
            value = QByteArray(1, m_state.verified ? '\x01' : '\x00');
        }
        m_manager->respond(request, success, value);
        return;
    }
    }
}

void PairingPeripheralManager::peripheralManagerDidReceiveWrite(const platform::BluetoothAttRequest& request)
{
    const std::optional<WritingCharacteristic> characteristic
        = writingCharacteristic(CharacteristicId(request.characteristic));
    if (!characteristic) {
        pairingPeripheralLog().error(u"Unknown write: %@", { request.description() });
        m_manager->respond(request, unlikelyError);
        complete(PairingError(Code::unlikelyError, QStringLiteral("Unknown write ") + request.description()));
        return;
    }
    pairingPeripheralLog().debug(
        u"Receive write. Characteristic: \"%s\" state: \"%s\"", { enumText(*characteristic), m_state.description() });
    if (!isPairingCentral(request.central)) {
        m_manager->respond(request, unlikelyError);
        return;
    }
    const PairingError result = *characteristic == WritingCharacteristic::controlPoint ? handleCommand(request.value)
                                                                                       : handleWrite(request.value);
    m_manager->respond(request, result.writeResult());
    if (!result.isSuccess()) {
        complete(result);
    }
}

PairingPeripheralManager::PairingError PairingPeripheralManager::handleCommand(const QByteArray& value)
{
    const QString hex = Bytes::hexadecimal(value);
    bool isNumber = false;
    const int number = hex.toInt(&isNumber, 10);
    const std::optional<ControlPoint> command
        = isNumber && number >= 0 ? enumFromRawValue<ControlPoint>(number) : std::nullopt;
    if (!command) {
        pairingPeripheralLog().error(u"Unknown command %s", { hex });
        return PairingError(Code::unknownCommand, hex);
    }
    if (m_progress) {
        m_progress(float(number) / 10 + 0.2f);
    }
    pairingPeripheralLog().info(
        u"Did receive command: \"%{public}s\" in state: %{public}s", { enumText(*command), m_state.description() });
    switch (*command) {
    case ControlPoint::readFob:
        m_state = makeState(Kind::sendingLocalPublicKey, m_keyPair.publicKey().mid(1));
        return ok();
    case ControlPoint::writeFob:
        m_state = makeState(Kind::receivingRemotePublicKey, QByteArray(1, EllipticCurve::publicKeyHeader));
        return ok();
    case ControlPoint::readSalt: {
        const std::optional<Salt> existingSalt
            = m_existingEncryptionKey ? m_existingEncryptionKey->salt() : std::nullopt;
        if (existingSalt && m_state.kind == Kind::sendingLocalPublicKey) {
            m_state = makeState(Kind::sendingSalt, QByteArray(), existingSalt);
            return ok();
        }
        if (m_state.kind == Kind::receivingRemotePublicKey) {
            m_state = makeState(Kind::sendingSalt, m_state.publicKey, existingSalt ? existingSalt : makeSalt());
            return ok();
        }
        return PairingError(Code::unlikelyError, QStringLiteral("Invalid state on read salt command"));
    }
    case ControlPoint::generateSharedSecret:
        return ok();
    case ControlPoint::verifyFobKey: {
        if (m_state.kind != Kind::sendingSalt) {
            return PairingError(Code::unlikelyError, QStringLiteral("Invalid sate on verify fob command"));
        }
        // A key that never arrived whole derives nothing.
        std::optional<EncryptionKey> key;
        if (m_state.publicKey.size() == 65) {
            key = m_keyPair.deriveKey(m_state.publicKey, *m_state.salt);
        }
        if (!key) {
            return PairingError(Code::insufficientEncryption);
        }
        State next = makeState(Kind::verifyingLocalKey, {}, std::nullopt, std::move(key));
        next.challenge = SecureRandom::randomBytes(16);
        m_state = std::move(next);
        return ok();
    }
    case ControlPoint::verifyLockKey: {
        std::optional<EncryptionKey> key;
        if (m_state.kind == Kind::sendingSalt && m_existingEncryptionKey) {
            key = m_existingEncryptionKey;
        } else if (m_state.kind == Kind::localKeyVerified) {
            // A central that could not answer our challenge does not hold the key: it gets nothing
            // decrypted with it.
            if (!m_state.verified) {
                return PairingError(Code::insufficientEncryption);
            }
            key = m_state.encryptionKey;
        } else {
            return PairingError(Code::unlikelyError, QStringLiteral("Invalid state on verify lock"));
        }
        State next = makeState(Kind::waitingRemoteKey, {}, std::nullopt, std::move(key));
        m_state = std::move(next);
        return ok();
    }
    case ControlPoint::dateUpdate: {
        if (m_state.kind != Kind::verifyingRemoteKey) {
            return PairingError(Code::unlikelyError, QStringLiteral("Invalid state on date update"));
        }
        State next = makeState(Kind::dateUpdate, {}, std::nullopt, m_state.encryptionKey);
        m_state = std::move(next);
        return ok();
    }
    }
    return PairingError(Code::unknownCommand, hex);
}

PairingPeripheralManager::PairingError PairingPeripheralManager::handleWrite(const QByteArray& value)
{
    switch (m_state.kind) {
    case Kind::receivingRemotePublicKey:
        m_state.publicKey += value;
        return ok();
    case Kind::verifyingLocalKey: {
        const bool matched = Bytes::constantTimeEquals(value, m_state.challenge);
        if (!matched) {
            pairingPeripheralLog().error(u"Failed to verify local key");
        }
        State next = makeState(Kind::localKeyVerified, {}, std::nullopt, m_state.encryptionKey);
        next.verified = matched;
        m_state = std::move(next);
        return ok();
    }
    case Kind::waitingRemoteKey: {
        State next = makeState(Kind::verifyingRemoteKey, {}, std::nullopt, m_state.encryptionKey);
        next.challenge = value;
        m_state = std::move(next);
        return ok();
    }
    case Kind::dateUpdate: {
        std::optional<DTU> record = DTU::answer(value, *m_state.encryptionKey);
        if (!record) {
            pairingPeripheralLog().error(u"Failed to create DTU data");
            return PairingError(Code::insufficientEncryption);
        }
        m_state.dtu = std::move(record);
        return ok();
    }
    default:
        return unhandled(m_state);
    }
}

PairingPeripheralManager::PairingError PairingPeripheralManager::handleRead(QByteArray& value)
{
    switch (m_state.kind) {
    case Kind::sendingLocalPublicKey:
        value = m_state.publicKey.left(16);
        m_state.publicKey = m_state.publicKey.mid(16);
        return ok();
    case Kind::sendingSalt:
        value = m_state.salt->rawValue();
        return ok();
    case Kind::verifyingLocalKey: {
        const auto encrypted = m_state.encryptionKey->encrypt(m_state.challenge, EncryptionKey::Padding::None);
        if (!encrypted) {
            return PairingError(Code::insufficientEncryption);
        }
        value = encrypted->rawValue();
        return ok();
    }
    case Kind::verifyingRemoteKey: {
        // One challenge a pairing: this computer must not become a decrypting service for its key.
        if (m_remoteChallenge) {
            if (m_remoteChallenge->first != m_state.challenge) {
                return PairingError(Code::unlikelyError, QStringLiteral("Remote key already verified"));
            }
            value = m_remoteChallenge->second;
            return ok();
        }
        const auto plain
            = m_state.encryptionKey->decrypt(Encrypted<QByteArray>(m_state.challenge), EncryptionKey::Padding::None);
        if (!plain) {
            return PairingError(Code::insufficientEncryption);
        }
        m_remoteChallenge = std::make_pair(m_state.challenge, *plain);
        value = *plain;
        return ok();
    }
    case Kind::dateUpdate:
        if (m_state.dtu) {
            value = m_state.dtu->encryptedData();
        }
        return ok();
    default:
        return unhandled(m_state);
    }
}

void PairingPeripheralManager::completePairing(
    const EncryptionKey& encryptionKey, const std::shared_ptr<platform::BluetoothCentral>& central)
{
    pairingPeripheralLog().info(
        u"Pairing completed with %{public}@", { central->identifier().toString(QUuid::WithoutBraces) });
    auto lock = std::make_shared<Lock>(
        CentralId(LowercaseUUID(central->identifier())), m_lockId, QString(), m_serialNumber, central);
    // After the answer to the read that completed it.
    QTimer::singleShot(0, this, [this, paired = Paired { std::move(lock), encryptionKey }] { complete(paired); });
}

void PairingPeripheralManager::complete(Result result)
{
    // Taken out first: the completion may stop the pairing, and must run only once.
    Completion completion = std::exchange(m_completion, nullptr);
    if (!completion) {
        pairingPeripheralLog().error(u"Completion should only be called once");
        return;
    }
    completion(std::move(result));
}

} // namespace quillmar
