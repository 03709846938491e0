#include "app/KeyAuth/KeyAuthCentralManager.h"

#include <algorithm>

#include <qcoro/qcorosignal.h>

#include "app/BridgeProtocol/AuthRequestNotice.h"
#include "app/BridgeProtocol/BridgeAuthorisationKeys.h"
#include "app/KeyAuth/BinaryDecoder.h"
#include "app/KeyAuth/BinaryEncoder.h"
#include "app/KeyAuth/CentralCommand.h"
#include "app/KeyAuth/KeyCommandChannel.h"
#include "app/KeyAuth/KeyCommandCodingError.h"
#include "app/KeyAuth/KeyCommandWriteErrors.h"
#include "app/KeyAuth/KeyRssiSampling.h"
#include "app/KeyAuth/KeySaltLedger.h"
#include "app/KeyAuth/PeripheralCommand.h"
#include "app/KeyAuth/PhoneLinkLiveness.h"
#include "app/KeyAuth/WebApprovalPolling.h"
#include "base/QMLogger.h"
#include "core/Account/TwoFactorWebProtocol.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/NotificationObservation.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/DeviceInfo.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "platform/Bluetooth/BluetoothRadio.h"

namespace quillmar {

using platform::BluetoothError;
using platform::BluetoothPeripheral;
using LinkState = platform::BluetoothPeripheral::LinkState;

namespace {

const QMLogger& centralLog()
{
    return QMLogger::keyAuth();
}

QUuid centralKeyService()
{
    return GattServices::keyService().rawValue();
}

QUuid centralKeyCommand()
{
    return GattCharacteristics::keyCommand().rawValue();
}

bool centralHasKeyCommand(const BluetoothPeripheral& peripheral)
{
    return keyCommandCharacteristic(peripheral).has_value();
}

// A phone by its identifier: its name is the one its owner gave it, often their own.
QString centralPeripheralId(const BluetoothPeripheral& peripheral)
{
    return peripheral.identifier().toString(QUuid::WithoutBraces);
}

QString centralUuidList(const QList<QUuid>& uuids)
{
    QStringList texts;
    for (const QUuid& uuid : uuids) {
        texts.append(uuid.toString(QUuid::WithoutBraces).toUpper());
    }
    return u'[' + texts.join(QStringLiteral(", ")) + u']';
}

QString centralErrorText(const std::optional<BluetoothError>& error)
{
    return error ? error->userMessage() : QString();
}

} // namespace

KeyAuthCentralManager::KeyAuthCentralManager(std::shared_ptr<platform::BluetoothRadio> radio,
    std::shared_ptr<UserStore> userStore, std::shared_ptr<TwoFactorWebProtocol> otpWebService, Clock& clock,
    NotificationCenter& notifications, QObject* parent)
    : QObject(parent)
    , m_radio(std::move(radio))
    , m_userStore(std::move(userStore))
    , m_keyManager(*m_userStore)
    , m_clock(clock)
    , m_notifications(notifications)
    , m_salts(m_keyManager, m_clock)
{
    m_manager = m_radio->makeCentralManager(*this);
    // A phone key answers only a computer it has bonded with.
    m_manager->setBondsConnectedPeripherals(true);
    m_heartbeatTimer = m_clock.createTimer(this);
    connect(m_heartbeatTimer, &Timer::timeout, this, &KeyAuthCentralManager::heartbeat);
    m_heartbeatTimer->start(HeartbeatInterval);
    m_rssi = new KeyRssiSampling(m_keyManager, m_clock, this);
    m_approvals = new WebApprovalPolling(m_keyManager, std::move(otpWebService), m_clock, m_notifications, this);
    m_liveness = new PhoneLinkLiveness(*m_manager, m_keyManager, m_clock, *this, this);
    m_writeErrors = new KeyCommandWriteErrors(m_keyManager, m_clock, this);
    connect(m_writeErrors, &KeyCommandWriteErrors::retryDue, this, [this](BluetoothPeripheral* target) {
        refreshSalts();
        if (target && centralHasKeyCommand(*target)) {
            sendLockName(*target);
        }
    });
    NotificationObservation::addObserver<AuthRequestNotice>(m_notifications,
        BridgeAuthorisationKeys::notificationAuthenticateWithOTP.toString(), nullptr, m_subscriptions, this,
        [this](AuthRequestNotice* notice) { authenticateWithOTP(notice->request()); });
}

KeyAuthCentralManager::~KeyAuthCentralManager()
{
    // The central goes first, so no callback reaches a half-destroyed manager; the phones outlive it
    // (their radio keeps them), and must not call back into it either.
    m_manager.reset();
    for (const auto& key : m_keyManager.quillmarGoKeys()) {
        if (const std::shared_ptr<BluetoothPeripheral>& peripheral = key->peripheral();
            peripheral && peripheral->delegate() == this) {
            peripheral->setDelegate(nullptr);
        }
    }
}

// MARK: connection life cycle

void KeyAuthCentralManager::heartbeat()
{
    refreshSalts();
    scanForAndroidKeysIfNeeded();
}

void KeyAuthCentralManager::scanForAndroidKeysIfNeeded()
{
    const auto keys = m_keyManager.quillmarGoKeys();
    const bool androidWaits = std::any_of(keys.cbegin(), keys.cend(),
        [](const auto& key) { return key->deviceType() == DevicePlatformType::android && !key->isConnected(); });
    if (androidWaits) {
        centralLog().info(u"KeyAuth Android needs scanning");
        if (m_manager->isScanning()) {
            centralLog().info(u"KeyAuth Android needs scanning: Already Scanning");
            return;
        }
        centralLog().info(u"KeyAuth Android needs scanning: Trying to scan");
        startScan();
    } else if (m_manager->isScanning()) {
        stopScan();
    }
}

void KeyAuthCentralManager::startScan()
{
    centralLog().info(u"KeyAuth central: Started scanning");
    m_manager->stopScan();
    scanForPeripherals(*m_manager, { GattServices::quillmarGoKeyAuth() });
}

void KeyAuthCentralManager::stopScan()
{
    centralLog().info(u"KeyAuth central: Scanning stopped");
    m_manager->stopScan();
}

void KeyAuthCentralManager::centralManagerDidUpdateState(platform::BluetoothRadio::State state)
{
    centralLog().info(u"KeyAuthCentralManager: %{public}s", { enumText(state) });
    if (state == platform::BluetoothRadio::State::poweredOn) {
        Q_EMIT poweredOn();
        reconnectKnownPeripherals();
        m_liveness->radioOn();
        m_rssi->start();
        scanForAndroidKeysIfNeeded();
        return;
    }
    m_liveness->radioOff();
    m_keyManager.setAllDisconnected();
    m_rssi->stop();
}

void KeyAuthCentralManager::reconnectKnownPeripherals()
{
    QList<QUuid> identifiers;
    for (const auto& key : m_keyManager.quillmarGoKeys()) {
        if (key->peripheralId() && !identifiers.contains(key->peripheralId()->rawValue().uuid())) {
            identifiers.append(key->peripheralId()->rawValue().uuid());
        }
    }
    if (identifiers.isEmpty()) {
        return;
    }
    for (const auto& peripheral : m_manager->retrievePeripherals(identifiers)) {
        m_waitingAck.remove(peripheral->identifier());
        m_keyManager.attach(peripheral);
        peripheral->setDelegate(this);
        if (peripheral->state() == LinkState::disconnected) {
            m_manager->connect(peripheral);
        } else if (peripheral->state() == LinkState::connected) {
            // A link already up when the radio comes on is not one this central made: the radio keeps
            // one link per device, and the phone's lock application (or another program) holds it. Its
            // key is verified over it as over a link of our own, not left until that link drops.
            peripheral->discoverServices({ centralKeyService() });
        }
    }
}

bool KeyAuthCentralManager::belongsToKey(const BluetoothPeripheral& peripheral) const
{
    return !m_keyManager.keys(peripheral).isEmpty();
}

void KeyAuthCentralManager::connectOrDiscover(const std::shared_ptr<BluetoothPeripheral>& peripheral)
{
    if (peripheral->state() == LinkState::disconnected) {
        peripheral->setDelegate(this);
        m_manager->connect(peripheral);
    } else if (peripheral->state() == LinkState::connected) {
        peripheral->setDelegate(this);
        peripheral->discoverServices({ centralKeyService() });
    }
}

void KeyAuthCentralManager::centralManagerDidDiscover(
    const std::shared_ptr<BluetoothPeripheral>& peripheral, const platform::BluetoothAdvertisement& advertisement, int)
{
    // Only a phone that belongs to a key is connected: a stranger gets neither a connection nor
    // this computer's name.
    if (!advertisement.serviceData.isEmpty()) {
        bool matched = false;
        for (const QByteArray& data : advertisement.serviceData) {
            const std::optional<SerialNumber> serial
                = SerialNumber::fromNoncolonString(QString::fromLatin1(data.toHex()));
            if (!serial) {
                continue;
            }
            const auto keys = m_keyManager.quillmarGoKeys();
            if (std::any_of(keys.cbegin(), keys.cend(), [&serial](const auto& key) {
                    return key->serialNumber().text().toUpper() == serial->text().toUpper();
                })) {
                m_keyManager.updatePeripheral(serial->text(), peripheral);
                matched = true;
            }
        }
        if ((matched || belongsToKey(*peripheral)) && !m_liveness->phoneSeen(peripheral)) {
            connectOrDiscover(peripheral);
        }
        return;
    }
    const QUuid keyAuth = GattServices::quillmarGoKeyAuth().rawValue();
    const QList<QUuid>& services
        = !advertisement.serviceUuids.isEmpty() ? advertisement.serviceUuids : advertisement.overflowServiceUuids;
    if (services.contains(keyAuth) && belongsToKey(*peripheral) && !m_liveness->phoneSeen(peripheral)) {
        connectOrDiscover(peripheral);
    }
}

void KeyAuthCentralManager::centralManagerDidSee(const std::shared_ptr<BluetoothPeripheral>& peripheral)
{
    if (belongsToKey(*peripheral)) {
        m_liveness->phoneSeen(peripheral);
    }
}

void KeyAuthCentralManager::centralManagerDidConnect(const std::shared_ptr<BluetoothPeripheral>& peripheral)
{
    centralLog().info(u"Connected to '%{public}@'", { centralPeripheralId(*peripheral) });
    m_liveness->connected(peripheral->identifier());
    // A failed attempt took the handle from the keys; they need it back to be read and reached.
    m_keyManager.attach(peripheral);
    peripheral->setDelegate(this);
    peripheral->discoverServices({ centralKeyService() });
}

void KeyAuthCentralManager::centralManagerDidFailToConnect(
    const std::shared_ptr<BluetoothPeripheral>& peripheral, const std::optional<BluetoothError>& error)
{
    centralLog().error(
        u"Failed to connect %{public}@: %s", { centralPeripheralId(*peripheral), centralErrorText(error) });
    m_keyManager.detach(*peripheral);
    m_liveness->connectFailed(peripheral->identifier());
    m_liveness->connectionLost(peripheral);
}

void KeyAuthCentralManager::centralManagerDidDisconnect(
    const std::shared_ptr<BluetoothPeripheral>& peripheral, const std::optional<BluetoothError>& error)
{
    centralLog().info(
        u"Disconnected from '%{public}@': %s", { centralPeripheralId(*peripheral), centralErrorText(error) });
    if (m_manager->state() == platform::BluetoothRadio::State::poweredOn) {
        // The phone is awaited, not gone yet: the radio may be going down, ending its links first. One
        // let go of is not looked for.
        m_keyManager.setDisconnected(*peripheral);
        m_liveness->linkEnded(peripheral->identifier());
    } else {
        // The link went with the radio, not with the phone: no departure.
        for (const auto& key : m_keyManager.keys(*peripheral)) {
            key->radioLost();
        }
    }
    m_liveness->connectionLost(peripheral);
    // An Android phone is heard again only by its advertisement: the scan for it starts now, not at
    // the next heartbeat.
    if (m_manager->state() == platform::BluetoothRadio::State::poweredOn) {
        scanForAndroidKeysIfNeeded();
    }
}

// A phone bonded from a private address is known by its identity address from now on: its keys
// follow it (and keep it in the stored users), or the next start would look for the old address.
void KeyAuthCentralManager::centralManagerDidChangeIdentifier(
    const std::shared_ptr<BluetoothPeripheral>& peripheral, const QUuid& previous)
{
    const QUuid current = peripheral->identifier();
    bool moved = false;
    for (const auto& key : m_keyManager.quillmarGoKeys()) {
        if (key->peripheralId() && *key->peripheralId() == PeripheralId(previous)) {
            key->setPeripheralId(PeripheralId(current));
            moved = true;
        }
    }
    if (moved) {
        m_userStore->saveUsers();
    }
    if (m_waitingAck.remove(previous)) {
        m_waitingAck.insert(current);
    }
    m_writeErrors->identifierChanged(previous, current);
    m_liveness->identifierChanged(previous, current);
}

void KeyAuthCentralManager::peripheralDidDiscoverServices(
    BluetoothPeripheral& peripheral, const std::optional<BluetoothError>& error)
{
    if (error) {
        centralLog().error(u"Error while discovering services %@", { error->userMessage() });
        return;
    }
    if (!peripheral.services().contains(centralKeyService())) {
        return;
    }
    centralLog().info(u"KeyAuthCentralManager: Discovered service for '%{public}@': %{public}@",
        { centralPeripheralId(peripheral), displayName(GattServices::keyService()) });
    peripheral.discoverCharacteristics({ centralKeyCommand() }, centralKeyService());
}

void KeyAuthCentralManager::peripheralDidDiscoverCharacteristics(
    BluetoothPeripheral& peripheral, const QUuid& service, const std::optional<BluetoothError>& error)
{
    if (error) {
        centralLog().error(u"Error while discovering characteristics %@", { error->userMessage() });
        return;
    }
    const QList<QUuid> characteristics = peripheral.characteristics(service);
    centralLog().info(u"KeyAuthCentralManager: Discovered characteristics for '%{public}@': %{public}s",
        { centralPeripheralId(peripheral), centralUuidList(characteristics) });
    if (!characteristics.contains(centralKeyCommand())) {
        return;
    }
    centralLog().info(u"Subscribing key Command...");
    peripheral.setNotifyValue(true, service, centralKeyCommand());
}

void KeyAuthCentralManager::peripheralDidUpdateNotificationState(BluetoothPeripheral& peripheral, const QUuid& service,
    const QUuid& characteristic, const std::optional<BluetoothError>& error)
{
    if (service != centralKeyService() || characteristic != centralKeyCommand()) {
        return;
    }
    if (m_liveness->isReleased(peripheral.identifier())) {
        return;
    }
    if (error) {
        centralLog().error(u"Failed to subscribe '%{public}@': characteristic %{public}@: %@",
            { centralPeripheralId(peripheral), characteristic.toString(QUuid::WithoutBraces).toUpper(),
                error->userMessage() });
        return;
    }
    const bool subscribed = centralHasKeyCommand(peripheral);
    if (!subscribed) {
        return;
    }
    centralLog().info(u"Subscribed to '%{public}@': %{public}@",
        { centralPeripheralId(peripheral), displayName(GattCharacteristics::keyCommand()) });
    if (const std::optional<int> mtu = peripheral.mtu(service, characteristic)) {
        centralLog().info(u"MTU of '%{public}@': %ld", { centralPeripheralId(peripheral), qint64(*mtu) });
    }
    sendLockName(peripheral);
}

void KeyAuthCentralManager::peripheralDidModifyServices(
    BluetoothPeripheral& peripheral, const QList<QUuid>& invalidated)
{
    centralLog().info(u"Did modify services for %{public}@. state: %s",
        { centralPeripheralId(peripheral), enumText(peripheral.state()) });
    // BlueZ lists no services for a device whose services are gone or not yet resolved.
    if (peripheral.services().isEmpty()) {
        centralLog().error(u"Service no longer available");
    } else {
        centralLog().info(u"Available services: %{public}s", { centralUuidList(peripheral.services()) });
    }
    centralLog().error(u"Invalidated services: %{public}s", { centralUuidList(invalidated) });
    if (centralHasKeyCommand(peripheral)) {
        peripheral.readValue(centralKeyService(), centralKeyCommand());
        m_waitingAck.insert(peripheral.identifier());
    }
    if (invalidated.contains(centralKeyService())) {
        m_keyManager.setDisconnected(peripheral);
        peripheral.discoverServices({ centralKeyService() });
        return;
    }
    if (peripheral.services().contains(centralKeyService())) {
        return;
    }
    centralLog().info(u"Rediscovering service");
    peripheral.discoverServices({ centralKeyService() });
}

// MARK: adding and removing keys

QCoro::Task<> KeyAuthCentralManager::addKey(std::shared_ptr<QuillmarGo> key)
{
    QPointer<KeyAuthCentralManager> self(this);
    if (m_manager->state() != platform::BluetoothRadio::State::poweredOn) {
        // Every waiting call goes on at the next power-on, in the order they came.
        co_await qCoro(this, &KeyAuthCentralManager::poweredOn);
    }
    if (self && key) {
        runAddKey(*key);
    }
}

void KeyAuthCentralManager::runAddKey(QuillmarGo& key)
{
    const auto describe = [](const std::shared_ptr<BluetoothPeripheral>& peripheral) {
        return peripheral ? centralPeripheralId(*peripheral) : QStringLiteral("nil");
    };
    const auto keys = m_keyManager.quillmarGoKeys();
    const auto partner = std::find_if(keys.cbegin(), keys.cend(), [&key](const auto& other) {
        return other->peripheralId() == key.peripheralId() && other->peripheral() != key.peripheral();
    });
    if (partner != keys.cend() && (*partner)->peripheral()) {
        const std::shared_ptr<BluetoothPeripheral> existing = (*partner)->peripheral();
        centralLog().info(u"%{public}s",
            { QString(u"New peripheral:      " + describe(key.peripheral()) + u"\nExisting peripheral: "
                + centralPeripheralId(*existing)) });
        key.setPeripheral(existing);
        existing->setDelegate(this);
        if (centralHasKeyCommand(*existing) && key.keyLockId()) {
            centralLog().info(u"Retry authentication %{public}s", { key.keyLockId()->id() });
            existing->setNotifyValue(true, centralKeyService(), centralKeyCommand());
            write(*existing, CentralCommand(CentralCommand::RetryAuthentication { { *key.keyLockId() } }));
        } else {
            existing->discoverServices({ centralKeyService() });
        }
        m_keyManager.updateName(key);
        return;
    }
    if (key.peripheral()) {
        const QUuid identifier = key.peripheral()->identifier();
        const auto connected = m_manager->retrieveConnectedPeripherals(
            { GattServices::deviceInfo().rawValue(), GattServices::quillmarGo().rawValue(), centralKeyService() });
        const auto match = std::find_if(connected.cbegin(), connected.cend(),
            [&identifier](const auto& peripheral) { return peripheral->identifier() == identifier; });
        if (match != connected.cend()) {
            centralLog().info(u"%{public}s",
                { QString(u"New peripheral:       " + describe(key.peripheral()) + u"\nConnected Peripheral: "
                    + centralPeripheralId(**match)) });
            key.setPeripheral(*match);
            connectOrDiscover(*match);
            m_keyManager.updateName(key);
            return;
        }
    }
    if (key.peripheralId()) {
        const auto known = m_manager->retrievePeripherals({ key.peripheralId()->rawValue().uuid() });
        if (!known.isEmpty()) {
            centralLog().info(u"%{public}s",
                { QString(u"New peripheral:   " + describe(key.peripheral()) + u"\nKnown Peripheral: "
                    + centralPeripheralId(*known.first())) });
            key.setPeripheral(known.first());
            connectOrDiscover(known.first());
            m_keyManager.updateName(key);
            return;
        }
    }
    if (const std::shared_ptr<BluetoothPeripheral> own = key.peripheral()) {
        centralLog().info(u"New peripheral: %{public}@", { centralPeripheralId(*own) });
        connectOrDiscover(own);
    } else {
        centralLog().info(u"Unable to pair with peripheral");
    }
    m_keyManager.updateName(key);
}

void KeyAuthCentralManager::deleteKey(const std::shared_ptr<QuillmarGo>& key)
{
    if (!key) {
        return;
    }
    const std::shared_ptr<BluetoothPeripheral> peripheral = key->peripheral();
    if (key->keyLockId()) {
        m_salts.forget(*key->keyLockId());
    }
    if (peripheral) {
        // The key being deleted is still listed by its user: it does not count.
        QList<std::shared_ptr<QuillmarGo>> others = m_keyManager.keys(*peripheral);
        others.removeAll(key);
        if (others.isEmpty()) {
            if (centralHasKeyCommand(*peripheral)) {
                centralLog().info(u"Deleting key for %{public}@", { centralPeripheralId(*peripheral) });
                peripheral->setNotifyValue(false, centralKeyService(), centralKeyCommand());
            }
            if (peripheral->state() != LinkState::disconnected) {
                m_liveness->release(peripheral->identifier());
                m_manager->cancelPeripheralConnection(peripheral);
            }
            m_writeErrors->forget(peripheral->identifier());
            m_liveness->forget(peripheral->identifier());
        }
    }
    m_keyManager.notifyUpdated(*key);
}

// MARK: salt exchange and key verification

void KeyAuthCentralManager::write(BluetoothPeripheral& peripheral, const CentralCommand& command)
{
    QByteArray bytes;
    try {
        bytes = BinaryEncoder::encode(command);
    } catch (const KeyCommandCodingError&) {
        centralLog().error(u"CentralCommand should be binary encodable");
        return;
    }
    peripheral.writeValue(bytes, centralKeyService(), centralKeyCommand());
}

void KeyAuthCentralManager::sendSalt(QuillmarGo& key, BluetoothPeripheral& peripheral)
{
    const std::optional<CentralCommand> command = m_salts.saltCommand(key);
    if (!command) {
        return;
    }
    if (m_waitingAck.contains(peripheral.identifier())) {
        centralLog().error(u"peripheral %{public}@ might not be available", { centralPeripheralId(peripheral) });
    }
    write(peripheral, *command);
}

void KeyAuthCentralManager::refreshSalts()
{
    for (const auto& key : m_keyManager.quillmarGoKeys()) {
        const std::shared_ptr<BluetoothPeripheral> peripheral = key->peripheral();
        if (!peripheral) {
            continue;
        }
        if (centralHasKeyCommand(*peripheral)) {
            sendSalt(*key, *peripheral);
        } else {
            centralLog().error(u"No KeyCommand for: %s - %s",
                { peripheral->identifier().toString(QUuid::WithoutBraces),
                    key->keyLockId() ? key->keyLockId()->id() : QString() });
        }
    }
}

void KeyAuthCentralManager::sendLockName(BluetoothPeripheral& peripheral)
{
    write(peripheral, CentralCommand(CentralCommand::LockName { DeviceInfo::name() }));
}

void KeyAuthCentralManager::peripheralDidUpdateValue(BluetoothPeripheral& peripheral, const QUuid& service,
    const QUuid& characteristic, const std::optional<QByteArray>& value, const std::optional<BluetoothError>& error)
{
    if (service != centralKeyService() || characteristic != centralKeyCommand()) {
        return;
    }
    if (error) {
        centralLog().error(u"Error reading value from %{public}@ %{public}@: %@",
            { centralPeripheralId(peripheral), characteristic.toString(QUuid::WithoutBraces).toUpper(),
                error->userMessage() });
        m_waitingAck.remove(peripheral.identifier());
        m_keyManager.setDisconnected(peripheral);
        return;
    }
    if (!value) {
        return;
    }
    m_writeErrors->noteCommand(peripheral.identifier(), *value);
    if (m_keyManager.keys(peripheral).isEmpty()) {
        centralLog().error(u"No key available for %{public}s", { centralPeripheralId(peripheral) });
        return;
    }
    std::optional<PeripheralCommand> command;
    try {
        command = BinaryDecoder::decode<PeripheralCommand>(*value);
    } catch (const KeyCommandCodingError&) {
        centralLog().error(u"Unknown command %{public}s", { QString::fromLatin1(value->toHex()) });
        return;
    }
    if (const auto* otp = command->as<PeripheralCommand::NotifyOTP>()) {
        // The answer carries the request's challenge: kept out of the stored log.
        centralLog().info(u"Read key command from '%{public}@': %{private}s",
            { centralPeripheralId(peripheral), command->description() });
        m_approvals->handleOTPResponse(otp->requestId, otp->response, otp->challenge);
        return;
    }
    centralLog().info(
        u"Read key command from '%{public}@': %{public}s", { centralPeripheralId(peripheral), command->description() });
    if (const auto* request = command->as<PeripheralCommand::RequestSalt>()) {
        handleSaltRequest(request->keyLockIds, peripheral);
    } else if (const auto* status = command->as<PeripheralCommand::NotifyKeyStatus>()) {
        handleKeyStatus(status->data, status->keyLockId, peripheral);
    } else if (command->as<PeripheralCommand::Ack>()) {
        handleAck(peripheral);
    }
}

void KeyAuthCentralManager::handleSaltRequest(const QList<KeyLockId>& keyLockIds, BluetoothPeripheral& peripheral)
{
    for (const auto& key : m_keyManager.keys(peripheral)) {
        const std::optional<KeyLockId> own = key->keyLockId();
        if (!own || (!keyLockIds.isEmpty() && !keyLockIds.contains(*own))) {
            continue;
        }
        sendSalt(*key, peripheral);
        if (key->state() != QuillmarGo::State::connected) {
            m_keyManager.setState(QuillmarGo::State::verifyingKey, peripheral, *own);
        }
    }
}

void KeyAuthCentralManager::handleKeyStatus(
    const QByteArray& data, const KeyLockId& keyLockId, BluetoothPeripheral& peripheral)
{
    const std::shared_ptr<QuillmarGo> key = m_keyManager.key(keyLockId, peripheral);
    if (!key) {
        return;
    }
    const bool verified = m_salts.verifyKeyStatus(data, *key, peripheral);
    m_keyManager.setState(
        verified ? QuillmarGo::State::connected : QuillmarGo::State::failedToConnect, peripheral, keyLockId);
    write(peripheral, CentralCommand(CentralCommand::VerifyStatus { verified, keyLockId }));
    if (verified) {
        peripheral.readRssi();
        m_retryCount = 0;
        return;
    }
    const KeyLockId own = key->keyLockId().value_or(keyLockId);
    m_keyManager.setEnabled(false, peripheral, own);
    key->setState(QuillmarGo::State::disconnected);
    ++m_retryCount;
    centralLog().error(u"Retry authentication. Retry count %ld", { m_retryCount });
    if (m_retryCount <= 2) {
        write(peripheral, CentralCommand(CentralCommand::RetryAuthentication { { own } }));
    } else {
        centralLog().error(u"Failed to retry authentication");
    }
}

void KeyAuthCentralManager::handleAck(BluetoothPeripheral& peripheral)
{
    m_waitingAck.remove(peripheral.identifier());
    for (const auto& handle : m_manager->retrievePeripherals({ peripheral.identifier() })) {
        m_keyManager.attach(handle);
    }
    for (const auto& key : m_keyManager.keys(peripheral)) {
        if (const std::optional<KeyLockId> keyLockId = key->keyLockId()) {
            m_salts.forget(*keyLockId);
        }
    }
}

void KeyAuthCentralManager::peripheralDidWriteValue(
    BluetoothPeripheral& peripheral, const QUuid&, const QUuid&, const std::optional<BluetoothError>& error)
{
    if (error) {
        m_writeErrors->writeFailed(peripheral, *error);
    }
}

void KeyAuthCentralManager::readRSSIOfConnectedKeys()
{
    m_rssi->readRSSIOfConnectedKeys();
}

void KeyAuthCentralManager::peripheralDidReadRssi(
    BluetoothPeripheral& peripheral, int rssi, const std::optional<BluetoothError>& error)
{
    if (error) {
        centralLog().error(u"Error reading RSSI %@", { error->userMessage() });
        return;
    }
    m_keyManager.updateRSSI(rssi, peripheral);
}

// MARK: approval requests

void KeyAuthCentralManager::authenticateWithOTP(const AuthRequest& request)
{
    m_approvals->hold(request);
    bool reached = false;
    for (const auto& key : m_keyManager.quillmarGoKeys()) {
        const std::shared_ptr<BluetoothPeripheral> peripheral = key->peripheral();
        if (!peripheral || !key->isConnected() || !key->isEnabled()) {
            continue;
        }
        if (!centralHasKeyCommand(*peripheral)) {
            centralLog().error(u"No KeyCommand for: %s - %s",
                { peripheral->identifier().toString(QUuid::WithoutBraces),
                    key->keyLockId() ? key->keyLockId()->id() : QString() });
            continue;
        }
        sendAuthRequest(request, *key, *peripheral);
        reached = true;
    }
    // Only a request actually written to a phone waits for the phone; any other goes to the gateway.
    if (!reached) {
        m_approvals->startAPIApproval(request.requestID());
    }
    BannerView::showInfo(QStringLiteral("Pending action"), QStringLiteral("Waiting for vault authorization"), 30.0);
}

void KeyAuthCentralManager::sendAuthRequest(
    const AuthRequest& request, QuillmarGo& key, BluetoothPeripheral& peripheral)
{
    const std::optional<AuthRequestPayload> payload
        = AuthRequestPayload::make(key, request.requestID(), request.websiteUrl(), request.challengeValue());
    if (!payload) {
        centralLog().error(u"Failed to creating auth payload");
        return;
    }
    write(peripheral, CentralCommand(CentralCommand::AuthRequest { *payload }));
}

bool KeyAuthCentralManager::isPollingApproval() const
{
    return m_approvals->isPollingApproval();
}

} // namespace quillmar
