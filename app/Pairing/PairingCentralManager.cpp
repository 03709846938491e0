#include "app/Pairing/PairingCentralManager.h"

#include "app/KeyAuth/DiscoveredDevice.h"
#include "app/Pairing/PairingKeyAgreement.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Crypto/Bytes.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/Timer.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "core/KeyDevices/QuillmarGo.h"

namespace quillmar {

namespace {

const QMLogger& pairingLog()
{
    return QMLogger::pairingCentral();
}

QUuid gattUuid(const CharacteristicId& id)
{
    return id.rawValue();
}

QUuid gattUuid(const ServiceId& id)
{
    return id.rawValue();
}

} // namespace

PairingCentralManager::PairingCentralManager(
    LoginResponse login, std::shared_ptr<DiscoveredDevice> discoveredDevice, Services services, QObject* parent)
    : QObject(parent)
    , m_login(std::move(login))
    , m_discoveredDevice(std::move(discoveredDevice))
    , m_peripheral(m_discoveredDevice->peripheral())
    , m_services(services)
{
    // A central of our own on the same radio: the device handle is the radio's, so the one that
    // found it and this one reach the same peripheral, and each hears only of its own connections.
    m_manager = m_services.radio.makeCentralManager(*this);
    m_managerState = m_manager->state();
    m_peripheral->setDelegate(this);
    m_watchdog = m_services.clock.createTimer(this);
    m_watchdog->setSingleShot(true);
    connect(m_watchdog, &Timer::timeout, this, &PairingCentralManager::timedOut);
    m_linkRelease = m_services.clock.createTimer(this);
    m_linkRelease->setSingleShot(true);
    connect(m_linkRelease, &Timer::timeout, this, &PairingCentralManager::linkStayedOpen);
    // A link the finding central made (a phone it asked for its services) is reported to that central
    // only; the peripheral still says when it drops.
    connect(m_peripheral.get(), &platform::BluetoothPeripheral::stateChanged, this,
        [this](platform::BluetoothPeripheral::LinkState state) {
            if (!m_ownsLink && state == platform::BluetoothPeripheral::LinkState::disconnected
                && m_state.kind() != State::Kind::initial) {
                didDisconnect(std::nullopt);
            }
        });
    pairingLog().info(u"Pairing mode: %s", { enumText(m_discoveredDevice->pairingMode()) });
}

PairingCentralManager::~PairingCentralManager()
{
    *m_alive = false;
    if (m_peripheral->delegate() == this) {
        m_peripheral->setDelegate(nullptr);
    }
    // A central takes the links it made with it: a key left connected would never advertise again,
    // and so never be seen as present.
    if (m_ownsLink && m_manager && m_peripheral->state() != platform::BluetoothPeripheral::LinkState::disconnected) {
        m_manager->cancelPeripheralConnection(m_peripheral);
    }
}

bool PairingCentralManager::isFirstTime() const
{
    return m_discoveredDevice->pairingMode() == PairingMode::firstTime;
}

void PairingCentralManager::startPairing(ProgressHandler progress, Completion completion)
{
    m_progress = std::move(progress);
    m_completion = std::move(completion);
    if (m_manager->state() != platform::BluetoothRadio::State::poweredOn) {
        return;
    }
    if (m_peripheral->state() != platform::BluetoothPeripheral::LinkState::connected) {
        connectPeripheral();
        return;
    }
    pairingLog().info(u"Device is already connected. Discovering service...");
    watch(ConnectTimeout, PairingError::Code::failedToConnect);
    discoverServices();
}

void PairingCentralManager::connectPeripheral()
{
    watch(ConnectTimeout, PairingError::Code::failedToConnect);
    m_manager->connect(m_peripheral);
}

void PairingCentralManager::discoverServices()
{
    m_peripheral->discoverServices({ gattUuid(GattServices::deviceInfo()), gattUuid(GattServices::quillmarGo()),
        gattUuid(GattServices::fobService()) });
}

void PairingCentralManager::centralManagerDidUpdateState(platform::BluetoothRadio::State state)
{
    // A new central reports the radio's state once on its own; only a change means anything here.
    if (state == m_managerState) {
        return;
    }
    m_managerState = state;
    pairingLog().info(u"Pairing Central Manager: %{public}s", { enumText(state) });
    if (state != platform::BluetoothRadio::State::poweredOn) {
        fail(PairingError(PairingError::Code::bluetoothDisconnected));
        return;
    }
    if (m_progress && m_completion) {
        pairingLog().info(u"Tring to connect");
        connectPeripheral();
    }
}

void PairingCentralManager::centralManagerDidDiscover(
    const std::shared_ptr<platform::BluetoothPeripheral>& peripheral, const platform::BluetoothAdvertisement&, int)
{
    if (peripheral->identifier() != m_peripheral->identifier() || !m_discoveredDevice->isWaitingKeyGeneration()) {
        return;
    }
    pairingLog().info(u"Reconnecting to Fob: %@", { peripheral->identifier().toString(QUuid::WithoutBraces) });
    // One connection is enough; further advertisements of the fob would only ask again.
    m_manager->stopScan();
    m_discoveredDevice->setWaitingKeyGeneration(false);
    connectPeripheral();
}

void PairingCentralManager::centralManagerDidConnect(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral)
{
    if (peripheral != m_peripheral) {
        return;
    }
    m_ownsLink = true;
    pairingLog().info(u"Connected to %@", { peripheral->identifier().toString(QUuid::WithoutBraces) });
    discoverServices();
}

void PairingCentralManager::centralManagerDidFailToConnect(
    const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
    const std::optional<platform::BluetoothError>& error)
{
    if (peripheral != m_peripheral) {
        return;
    }
    pairingLog().error(u"Failed to connect to %@: %@",
        { peripheral->identifier().toString(QUuid::WithoutBraces), error ? error->userMessage() : QString() });
    fail(PairingError(PairingError::Code::failedToConnect));
}

void PairingCentralManager::centralManagerDidDisconnect(
    const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
    const std::optional<platform::BluetoothError>& error)
{
    if (peripheral != m_peripheral) {
        return;
    }
    m_ownsLink = false;
    didDisconnect(error);
}

void PairingCentralManager::linkStayedOpen()
{
    if (m_state.kind() != State::Kind::generateSharedSecret || !m_completion
        || m_peripheral->state() != platform::BluetoothPeripheral::LinkState::connected) {
        return;
    }
    // Neither central made this link, so letting go of it ends nothing: the device holds it (a phone
    // whose lock app uses this computer). It makes its key while the link stays, and the check of that
    // key goes on over the same link, as it would after a reconnection.
    pairingLog().info(u"The link stays open: verifying the key on it");
    m_state = State::verifyFobKey(*m_state.encryptionKey());
    writeControlPoint(ControlPoint::verifyFobKey);
}

void PairingCentralManager::didDisconnect(const std::optional<platform::BluetoothError>& error)
{
    pairingLog().info(u"Disconnect from %@ - %@",
        { m_peripheral->identifier().toString(QUuid::WithoutBraces), error ? error->userMessage() : QString() });
    m_gatt.linkEnded();
    m_linkRelease->stop();
    switch (m_state.kind()) {
    case State::Kind::generateSharedSecret:
    case State::Kind::verifyFobKey:
        // An attempt that has already ended does not go looking for the fob again.
        if (!m_completion) {
            return;
        }
        pairingLog().info(u"Re-discovering Fob... %@", { m_peripheral->identifier().toString(QUuid::WithoutBraces) });
        m_gatt.forget();
        m_discoveredDevice->setWaitingKeyGeneration(true);
        watch(KeyGenerationTimeout, PairingError::Code::keyDisconnected);
        m_manager->scanForPeripherals({});
        return;
    case State::Kind::pairingCompleted:
        return;
    default:
        // A radio switched off drops its links before it reports its new state.
        fail(PairingError(m_manager->state() == platform::BluetoothRadio::State::poweredOn
                ? PairingError::Code::keyDisconnected
                : PairingError::Code::bluetoothDisconnected));
        return;
    }
}

void PairingCentralManager::peripheralDidDiscoverServices(
    platform::BluetoothPeripheral& peripheral, const std::optional<platform::BluetoothError>& error)
{
    if (error) {
        pairingLog().error(u"Failed to discover service %@", { error->userMessage() });
        return;
    }
    if (m_state.kind() == State::Kind::initial) {
        reportProgress(Progress::fraction(0.1f));
    }
    m_gatt.discoverCharacteristics(peripheral);
}

void PairingCentralManager::peripheralDidDiscoverCharacteristics(
    platform::BluetoothPeripheral& peripheral, const QUuid& service, const std::optional<platform::BluetoothError>&)
{
    m_gatt.noteCharacteristics(peripheral, service);
    proceedWhenCharacteristicsKnown();
}

void PairingCentralManager::proceedWhenCharacteristicsKnown()
{
    const std::optional<bool> hasSerial = m_gatt.proceed();
    if (!hasSerial) {
        return;
    }
    m_discoveredDevice->setWaitingKeyGeneration(false);
    if (!*hasSerial) {
        fail(PairingError::cantFindCharacteristics(QStringLiteral("Serial Number")));
        return;
    }
    switch (m_state.kind()) {
    case State::Kind::generateSharedSecret:
    case State::Kind::verifyFobKey:
        m_state = State::verifyFobKey(*m_state.encryptionKey());
        writeControlPoint(ControlPoint::verifyFobKey);
        return;
    case State::Kind::initial:
        readCharacteristic(gattUuid(GattCharacteristics::serialNumber()), QStringLiteral("Serial Number"));
        reportProgress(Progress::fraction(0.2f));
        m_state = State::readingSerialNumber();
        return;
    default:
        return;
    }
}

void PairingCentralManager::peripheralDidUpdateValue(platform::BluetoothPeripheral&, const QUuid&,
    const QUuid& characteristic, const std::optional<QByteArray>& value,
    const std::optional<platform::BluetoothError>& error)
{
    const CharacteristicId id(characteristic);
    if (!value) {
        pairingLog().error(
            u"Failed to read value from %@: %@", { displayName(id), error ? error->userMessage() : QString() });
        return;
    }
    const std::optional<ReadingCharacteristic> kind = readingCharacteristic(id);
    if (!kind) {
        pairingLog().error(u"Unknown read %@", { displayName(id) });
        return;
    }
    // What the device says stays out of the stored log.
    pairingLog().info(u"Did read value from %@: %s", { displayName(id), Bytes::hexadecimal(*value) });
    switch (*kind) {
    case ReadingCharacteristic::serialNumber:
        readSerialNumber(*value);
        return;
    case ReadingCharacteristic::quillmar:
        didReadQuillmar(*value);
        return;
    case ReadingCharacteristic::status:
        didReadStatus(*value);
        return;
    }
}

void PairingCentralManager::peripheralDidWriteValue(platform::BluetoothPeripheral&, const QUuid&,
    const QUuid& characteristic, const std::optional<platform::BluetoothError>& error)
{
    const CharacteristicId id(characteristic);
    if (error) {
        pairingLog().error(u"Failed to write value to %@: %@", { displayName(id), error->userMessage() });
        return;
    }
    const std::optional<WritingCharacteristic> kind = writingCharacteristic(id);
    if (!kind) {
        pairingLog().error(u"Unknown write %@", { displayName(id) });
        return;
    }
    switch (*kind) {
    case WritingCharacteristic::controlPoint:
        pairingLog().info(u"Did write control point in state: %s", { m_state.description() });
        didWriteControlPoint();
        return;
    case WritingCharacteristic::quillmar:
        didWriteQuillmar();
        return;
    }
}

void PairingCentralManager::readSerialNumber(const QByteArray& value)
{
    const std::optional<SerialNumber> serialNumber = SerialNumber::fromData(value);
    if (!serialNumber) {
        fail(PairingError::invalidSerialNumber(value));
        return;
    }
    pairingLog().info(u"Read serial number %s", { serialNumber->text() });
    m_serialNumber = serialNumber;
    // The web round trips have time-outs of their own.
    m_watchdog->stop();
    initiatePair(*serialNumber);
}

QCoro::Task<> PairingCentralManager::initiatePair(SerialNumber serialNumber)
{
    const std::shared_ptr<bool> alive = m_alive;
    try {
        if (const std::shared_ptr<User> user = m_services.userStore.getUser(m_login.userId)) {
            for (const std::shared_ptr<Key>& key : user->keys()) {
                // Serial texts compare without regard to letter case.
                if (key->serialNumber() == serialNumber) {
                    fail(PairingError(PairingError::Code::duplicatedKey));
                    co_return;
                }
            }
        }
        QByteArray privKey;
        const Bytes::WipeOnExit wipePrivKey(privKey);
        try {
            auto request = m_services.webClient.initiatePair(m_login.loginId, serialNumber, true);
            const InitiatePairResponse response = co_await request;
            privKey = response.privKey;
        } catch (const std::exception& error) {
            if (*alive) {
                fail(PairingError::failedToInitiatePair(describeException(error)));
            }
            co_return;
        }
        if (!*alive) {
            co_return;
        }
        if (!m_keyAgreement.takePrivateKey(privKey)) {
            fail(PairingError(PairingError::Code::failedToCreatePairingKey));
            co_return;
        }
        writeControlPoint(ControlPoint::readFob);
        fetchKeyName(serialNumber);
    } catch (const std::exception& error) {
        if (*alive) {
            fail(PairingError::failedToInitiatePair(describeException(error)));
        }
    }
}

QCoro::Task<> PairingCentralManager::fetchKeyName(SerialNumber serialNumber)
{
    const std::shared_ptr<bool> alive = m_alive;
    try {
        auto request = m_services.webClient.getKeyName(m_login.loginId, serialNumber);
        const QString name = co_await request;
        if (!*alive) {
            co_return;
        }
        pairingLog().info(u"Get key name for %s: %s", { serialNumber.text(), name });
        m_keyName = name;
    } catch (const std::exception& error) {
        if (*alive) {
            pairingLog().error(u"Failed to get key name: %s %@", { serialNumber.text(), describeException(error) });
        }
    }
}

void PairingCentralManager::writeControlPoint(ControlPoint command)
{
    const auto target = m_gatt.characteristic(gattUuid(GattCharacteristics::controlPoint()));
    if (!target) {
        fail(PairingError::invalidState(QStringLiteral("No control point"), m_state));
        return;
    }
    reportProgress(Progress::fraction(0.3f + float(rawValue(command)) / 10.0f));
    pairingLog().info(u"Writing control point: %s", { enumText(command) });
    watch(StepTimeout, PairingError::Code::keyDisconnected);
    m_peripheral->writeValue(controlPointData(command), target->first, target->second);
}

void PairingCentralManager::writeQuillmarValue(const QByteArray& value)
{
    const auto target = m_gatt.characteristic(gattUuid(GattCharacteristics::quillmar()));
    if (!target) {
        fail(PairingError::invalidState(QStringLiteral("Quillmar characteristic not found"), m_state));
        return;
    }
    pairingLog().info(u"Writing value to quillmar: %s", { Bytes::hexadecimal(value) });
    watch(StepTimeout, PairingError::Code::keyDisconnected);
    m_peripheral->writeValue(value, target->first, target->second);
}

void PairingCentralManager::readCharacteristic(const QUuid& characteristicId, const QString& missingText)
{
    const auto target = m_gatt.characteristic(characteristicId);
    if (!target) {
        fail(PairingError::invalidState(missingText, m_state));
        return;
    }
    watch(StepTimeout, PairingError::Code::keyDisconnected);
    m_peripheral->readValue(target->first, target->second);
}

void PairingCentralManager::didWriteControlPoint()
{
    const QString quillmarMissing = QStringLiteral("Quillmar characteristic not found");
    switch (m_state.kind()) {
    case State::Kind::initial:
        fail(PairingError::invalidState(QStringLiteral("State shouldn't be initial"), m_state));
        return;
    case State::Kind::readingSerialNumber:
        m_state = State::readingFob(QByteArray(1, EllipticCurve::publicKeyHeader));
        readCharacteristic(gattUuid(GattCharacteristics::quillmar()), quillmarMissing);
        return;
    case State::Kind::readingFob:
    case State::Kind::readingSalt:
    case State::Kind::verifyFobKey:
        readCharacteristic(gattUuid(GattCharacteristics::quillmar()), quillmarMissing);
        return;
    case State::Kind::writingFob:
        writeNextPublicKeyPart();
        return;
    case State::Kind::generateSharedSecret:
        // The fob makes its copy of the key off the link and comes back advertising.
        watch(KeyGenerationTimeout, PairingError::Code::keyDisconnected);
        // Armed first: a link that drops at once stops it.
        if (!m_ownsLink) {
            m_linkRelease->start(LinkReleaseWait);
        }
        cancelConnection();
        return;
    case State::Kind::verifyLockKey:
        writeLockChallenge();
        return;
    case State::Kind::dateUpdate:
        writeQuillmarValue(m_state.dtu()->encryptedData());
        return;
    case State::Kind::pairingCompleted:
        return;
    }
}

void PairingCentralManager::didWriteQuillmar()
{
    switch (m_state.kind()) {
    case State::Kind::writingFob:
        writeNextPublicKeyPart();
        return;
    case State::Kind::verifyFobKey:
        startLockKeyCheck();
        return;
    case State::Kind::verifyLockKey:
    case State::Kind::dateUpdate:
        readCharacteristic(
            gattUuid(GattCharacteristics::quillmar()), QStringLiteral("Quillmar characteristic not found"));
        return;
    default:
        fail(PairingError::invalidState(QStringLiteral("Invalid write"), m_state));
        return;
    }
}

void PairingCentralManager::didReadQuillmar(const QByteArray& value)
{
    switch (m_state.kind()) {
    case State::Kind::readingFob:
        gatherPublicKey(value);
        return;
    case State::Kind::writingFob:
    case State::Kind::generateSharedSecret:
        return;
    case State::Kind::readingSalt:
        agreeKey(value);
        return;
    case State::Kind::verifyFobKey:
        answerFobChallenge(value);
        return;
    case State::Kind::verifyLockKey:
        checkLockReply(value);
        return;
    case State::Kind::dateUpdate:
        finishPairing(value);
        return;
    case State::Kind::initial:
    case State::Kind::readingSerialNumber:
    case State::Kind::pairingCompleted:
        fail(PairingError::invalidState(QStringLiteral("Invalid reading"), m_state));
        return;
    }
}

void PairingCentralManager::didReadStatus(const QByteArray& value)
{
    if (value != QByteArray(1, '\x01')) {
        fail(PairingError(PairingError::Code::failedToVerifyFobKey));
        return;
    }
    pairingLog().info(u"Fob key verified");
    writeControlPoint(ControlPoint::verifyLockKey);
}

void PairingCentralManager::gatherPublicKey(const QByteArray& value)
{
    const QByteArray bytes = m_state.bytes() + value;
    if (bytes.size() > PairingKeyAgreement::PublicKeyLength) {
        // A point has exactly 65 bytes; more cannot become one, and waiting would never end.
        fail(PairingError::invalidState(QStringLiteral("Invalid reading"), m_state));
        return;
    }
    if (bytes.size() < PairingKeyAgreement::PublicKeyLength) {
        m_state = State::readingFob(bytes);
        readCharacteristic(
            gattUuid(GattCharacteristics::quillmar()), QStringLiteral("Quillmar characteristic not found"));
        return;
    }
    if (!m_keyAgreement.hasKeyPair()) {
        fail(PairingError::invalidState(QStringLiteral("Key Pair is not found"), m_state));
        return;
    }
    if (isFirstTime()) {
        m_state = State::writingFob(bytes, m_keyAgreement.publicKeyToWrite());
        writeControlPoint(ControlPoint::writeFob);
    } else {
        m_state = State::readingSalt(bytes);
        writeControlPoint(ControlPoint::readSalt);
    }
}

void PairingCentralManager::writeNextPublicKeyPart()
{
    if (m_state.kind() != State::Kind::writingFob) {
        fail(PairingError::invalidState(QStringLiteral("Writing Fob"), m_state));
        return;
    }
    const QByteArray fobPublicKey = m_state.bytes();
    const QByteArray left = m_state.localPublicKey();
    if (left.isEmpty()) {
        m_state = State::readingSalt(fobPublicKey);
        writeControlPoint(ControlPoint::readSalt);
        return;
    }
    m_state = State::writingFob(fobPublicKey, left.mid(PairingKeyAgreement::PublicKeyPartLength));
    writeQuillmarValue(left.left(PairingKeyAgreement::PublicKeyPartLength));
}

void PairingCentralManager::agreeKey(const QByteArray& salt)
{
    std::optional<EncryptionKey> key = m_keyAgreement.agreeKey(m_state.bytes(), salt);
    if (!key) {
        fail(PairingError(PairingError::Code::failedToGenerateSharedKey));
        return;
    }
    if (isFirstTime()) {
        m_state = State::generateSharedSecret(*key);
        writeControlPoint(ControlPoint::generateSharedSecret);
        reportProgress(Progress::waitingGeneratingKey());
    } else {
        m_state = State::verifyLockKey(*key, PairingKeyAgreement::newChallenge());
        writeControlPoint(ControlPoint::verifyLockKey);
    }
}

void PairingCentralManager::answerFobChallenge(const QByteArray& value)
{
    const std::optional<QByteArray> plain = PairingKeyAgreement::answerChallenge(*m_state.encryptionKey(), value);
    if (!plain) {
        fail(PairingError(PairingError::Code::encryptionFailed));
        return;
    }
    writeQuillmarValue(*plain);
}

void PairingCentralManager::startLockKeyCheck()
{
    m_state = State::verifyLockKey(*m_state.encryptionKey(), PairingKeyAgreement::newChallenge());
    readCharacteristic(gattUuid(GattCharacteristics::status()), QStringLiteral("Status characteristic not found"));
}

void PairingCentralManager::writeLockChallenge()
{
    const std::optional<QByteArray> sealed
        = PairingKeyAgreement::sealChallenge(*m_state.encryptionKey(), m_state.randomData());
    if (!sealed) {
        fail(PairingError(PairingError::Code::encryptionFailed));
        return;
    }
    writeQuillmarValue(*sealed);
}

void PairingCentralManager::checkLockReply(const QByteArray& value)
{
    if (!PairingKeyAgreement::replyMatches(value, m_state.randomData())) {
        fail(PairingError(PairingError::Code::failedToVerifyLockKey));
        return;
    }
    const EncryptionKey key = *m_state.encryptionKey();
    std::optional<DTU> dtu = DTU::challenge(key);
    if (!dtu) {
        fail(PairingError(PairingError::Code::encryptionFailed));
        return;
    }
    m_state = State::dateUpdate(key, *dtu);
    writeControlPoint(ControlPoint::dateUpdate);
}

void PairingCentralManager::finishPairing(const QByteArray& value)
{
    const EncryptionKey key = *m_state.encryptionKey();
    // Our clock minus the device's, as the fob keeps it.
    const std::optional<double> offset = m_state.dtu()->verify(EncryptedBlock(value), key, m_services.clock);
    if (!offset) {
        fail(PairingError(PairingError::Code::failedToUpdateDateTime));
        return;
    }
    pairingLog().info(u"Pairing Completed! DTU offset: %f", { *offset });
    m_state = State::pairingCompleted();
    if (!m_serialNumber) {
        fail(PairingError::invalidSerialNumber({}));
        return;
    }
    QString name;
    if (m_keyName) {
        name = *m_keyName;
    } else if (const std::optional<QString> peripheralName = m_peripheral->name()) {
        name = *peripheralName;
    } else {
        name = m_login.givenName() + QStringLiteral("'s Quillmar");
    }
    const PeripheralId peripheralId(LowercaseUUID(m_peripheral->identifier()));
    std::shared_ptr<Key> paired;
    if (const std::optional<ManufacturerData>& advertisement = m_discoveredDevice->manufacturerData()) {
        paired = std::make_shared<Fob>(name, m_login.userId, *m_serialNumber, key, *offset,
            advertisement->firmwareVersion, peripheralId, m_peripheral);
    } else {
        auto phone = std::make_shared<QuillmarGo>(name, m_login.userId,
            m_discoveredDevice->deviceType().value_or(DevicePlatformType::iPhone), *m_serialNumber, key, peripheralId,
            m_peripheral);
        phone->updateRSSI(m_discoveredDevice->rssi());
        phone->setReferenceRSSI(m_discoveredDevice->rssiStats()->kalmanFilteredAverage());
        paired = phone;
    }
    finish(Paired { paired, m_discoveredDevice->pairingMode() });
}

void PairingCentralManager::reportProgress(const Progress& progress)
{
    if (m_progress) {
        m_progress(progress);
    }
}

void PairingCentralManager::watch(std::chrono::milliseconds timeout, PairingError::Code error)
{
    if (!m_completion) {
        return;
    }
    m_watchdogError = error;
    m_watchdog->start(timeout);
}

void PairingCentralManager::timedOut()
{
    pairingLog().error(u"The key did not answer in time in state: %{public}s", { m_state.description() });
    const PairingError error(m_watchdogError);
    // Ending the attempt first keeps the disconnection below from starting another search.
    fail(error);
    cancelConnection();
}

void PairingCentralManager::cancelConnection()
{
    if (m_ownsLink) {
        m_manager->cancelPeripheralConnection(m_peripheral);
    } else {
        m_discoveredDevice->manager().cancelPeripheralConnection(m_peripheral);
    }
}

void PairingCentralManager::fail(const PairingError& error)
{
    pairingLog().error(u"Pairing Error: %@", { error.userMessage() });
    finish(error);
}

void PairingCentralManager::finish(const Result& result)
{
    if (!m_completion) {
        pairingLog().error(u"Completion should only be called once");
        return;
    }
    m_watchdog->stop();
    m_linkRelease->stop();
    m_manager->stopScan();
    const Completion completion = std::move(m_completion);
    m_completion = nullptr;
    completion(result);
}

} // namespace quillmar
