#include "app/KeyAuth/KeyAuthCentralManager.h"

#include <algorithm>

#include <qcoro/qcorosignal.h>

#include "app/BridgeProtocol/AuthRequestNotice.h"
#include "app/BridgeProtocol/AuthResponseNotice.h"
#include "app/BridgeProtocol/BridgeAuthorisationKeys.h"
#include "app/KeyAuth/BinaryDecoder.h"
#include "app/KeyAuth/BinaryEncoder.h"
#include "app/KeyAuth/CentralCommand.h"
#include "app/KeyAuth/KeyAuthError.h"
#include "app/KeyAuth/KeyCommandChannel.h"
#include "app/KeyAuth/KeyCommandCodingError.h"
#include "app/KeyAuth/PeripheralCommand.h"
#include "base/QMLogger.h"
#include "core/Account/PushChallengeRecords.h"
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

QString centralKeyList(const QList<std::shared_ptr<QuillmarGo>>& keys)
{
    QStringList texts;
    for (const auto& key : keys) {
        texts.append(key->description());
    }
    return u'[' + texts.join(QStringLiteral(", ")) + u']';
}

QString centralErrorText(const std::optional<BluetoothError>& error)
{
    return error ? error->userMessage() : QString();
}

// The ATT outcome of a failed write. BlueZ reports "not paired" for authentication, encryption key
// size and encryption failures alike, after it has raised security and resent by itself: it counts
// as insufficient authentication, so a phone that does not know this computer is not salted again
// every few seconds, each write a new pairing attempt.
std::optional<KeyAuthError> centralKeyAuthError(const BluetoothError& error)
{
    if (error.kind() == BluetoothError::Kind::notPaired) {
        return KeyAuthError::lockNotFound;
    }
    if (const std::optional<int> code = error.attCode()) {
        return keyAuthErrorFromAttCode(*code);
    }
    return std::nullopt;
}

} // namespace

KeyAuthCentralManager::KeyAuthCentralManager(std::shared_ptr<platform::BluetoothRadio> radio,
    std::shared_ptr<UserStore> userStore, std::shared_ptr<TwoFactorWebProtocol> otpWebService, Clock& clock,
    NotificationCenter& notifications, QObject* parent)
    : QObject(parent)
    , m_radio(std::move(radio))
    , m_userStore(std::move(userStore))
    , m_keyManager(*m_userStore)
    , m_otpWebService(std::move(otpWebService))
    , m_clock(clock)
    , m_notifications(notifications)
{
    m_manager = m_radio->makeCentralManager(*this);
    // A phone key answers only a computer it has bonded with.
    m_manager->setBondsConnectedPeripherals(true);
    m_heartbeatTimer = m_clock.createTimer(this);
    connect(m_heartbeatTimer, &Timer::timeout, this, &KeyAuthCentralManager::heartbeat);
    m_heartbeatTimer->start(HeartbeatInterval);
    m_readRSSITimer = m_clock.createTimer(this);
    connect(m_readRSSITimer, &Timer::timeout, this, &KeyAuthCentralManager::readRSSIOfConnectedKeys);
    m_otpAuthenticationTimer = m_clock.createTimer(this);
    connect(m_otpAuthenticationTimer, &Timer::timeout, this, &KeyAuthCentralManager::pollApproval);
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
        // The phones whose links went with the radio have their time to come back, counted from now.
        QSet<QUuid> awaited;
        for (const auto& key : m_keyManager.quillmarGoKeys()) {
            if (key->awaited() && key->peripheralId()) {
                awaited.insert(key->peripheralId()->rawValue().uuid());
            }
        }
        for (const QUuid& identifier : std::as_const(awaited)) {
            checkDepartureAfter(identifier, ReturnAfterRadio);
        }
        m_readRSSITimer->start(RssiInterval);
        scanForAndroidKeysIfNeeded();
        return;
    }
    // A link that ended just before the radio went, went with it: no check of a departure is left.
    for (const QPointer<Timer>& check : std::as_const(m_departureChecks)) {
        if (check) {
            check->deleteLater();
        }
    }
    m_departureChecks.clear();
    m_unheardSinceLinkEnd.clear();
    m_lastLook.clear();
    m_keyManager.setAllDisconnected();
    m_readRSSITimer->stop();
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
        if ((matched || belongsToKey(*peripheral)) && !phoneSeen(peripheral)) {
            connectOrDiscover(peripheral);
        }
        return;
    }
    const QUuid keyAuth = GattServices::quillmarGoKeyAuth().rawValue();
    const QList<QUuid>& services
        = !advertisement.serviceUuids.isEmpty() ? advertisement.serviceUuids : advertisement.overflowServiceUuids;
    if (services.contains(keyAuth) && belongsToKey(*peripheral) && !phoneSeen(peripheral)) {
        connectOrDiscover(peripheral);
    }
}

void KeyAuthCentralManager::centralManagerDidSee(const std::shared_ptr<BluetoothPeripheral>& peripheral)
{
    if (belongsToKey(*peripheral)) {
        phoneSeen(peripheral);
    }
}

// A phone that comes back is connected as soon as it is heard, not when its back-off (by then up to
// a minute) runs out, and starts a fresh back-off; failures while it stays in sight keep backing off,
// so a phone that is here but refuses is not asked at every advertisement. A phone that was found gone
// is back at its first sighting, however recently it was heard before it left. A phone heard for the
// first time since its link ended is connected at once too: a short gap in its link would otherwise
// last until the back-off's next attempt.
bool KeyAuthCentralManager::phoneSeen(const std::shared_ptr<BluetoothPeripheral>& peripheral)
{
    const QUuid identifier = peripheral->identifier();
    const std::chrono::nanoseconds now = m_clock.monotonicNow();
    const auto last = m_lastSeen.constFind(identifier);
    const bool returned
        = last == m_lastSeen.cend() || now - *last >= AbsenceBeforeReturn || m_departed.contains(identifier);
    const bool firstSinceLinkEnd = m_unheardSinceLinkEnd.remove(identifier);
    m_lastSeen.insert(identifier, now);
    // A pending back-off means the phone has no link of ours and no connection under way.
    const QPointer<Timer> backOff = m_reconnectTimers.value(identifier);
    if (!backOff || !backOff->isActive()) {
        // Without one, a phone heard with no link and no connection under way is reached by nothing
        // else (a radio back after a restart that did not list it yet): it is connected now.
        if (peripheral->state() != LinkState::disconnected || m_released.contains(identifier)
            || m_manager->state() != platform::BluetoothRadio::State::poweredOn) {
            return false;
        }
        centralLog().info(u"'%{public}@' is heard without a link: connecting", { centralPeripheralId(*peripheral) });
        m_departed.remove(identifier);
        peripheral->setDelegate(this);
        m_manager->connect(peripheral);
        return true;
    }
    if (!returned && !firstSinceLinkEnd) {
        return true;
    }
    backOff->stop();
    m_departed.remove(identifier);
    if (returned) {
        centralLog().info(u"'%{public}@' is back: reconnecting", { centralPeripheralId(*peripheral) });
        m_reconnectFailures.insert(identifier, 1);
    } else {
        centralLog().info(
            u"'%{public}@' is heard again after its link ended: reconnecting", { centralPeripheralId(*peripheral) });
    }
    peripheral->setDelegate(this);
    m_manager->connect(peripheral);
    return true;
}

void KeyAuthCentralManager::centralManagerDidConnect(const std::shared_ptr<BluetoothPeripheral>& peripheral)
{
    centralLog().info(u"Connected to '%{public}@'", { centralPeripheralId(*peripheral) });
    m_reconnectFailures.remove(peripheral->identifier());
    m_unheardSinceLinkEnd.remove(peripheral->identifier());
    m_lastLook.remove(peripheral->identifier());
    m_departed.remove(peripheral->identifier());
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
    // The last look did not find the phone: it has left, unless it was heard meanwhile, or unless the
    // radio is going down: that ends the connections under way before it reports itself off (or gone,
    // for a BlueZ that stops), and a look the radio cut short learnt nothing of the phone.
    if (m_lastLook.remove(peripheral->identifier())) {
        checkDepartureAfter(peripheral->identifier(), LastLookSettling);
    }
    connectionLost(peripheral);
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
        if (!m_released.contains(peripheral->identifier())) {
            m_unheardSinceLinkEnd.insert(peripheral->identifier());
            checkDepartureAfter(peripheral->identifier(), LinkEndSettling);
        }
    } else {
        // The link went with the radio, not with the phone: no departure.
        for (const auto& key : m_keyManager.keys(*peripheral)) {
            key->radioLost();
        }
    }
    connectionLost(peripheral);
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
    if (m_lastCommand.contains(previous)) {
        m_lastCommand.insert(current, m_lastCommand.take(previous));
    }
    if (m_reconnectFailures.contains(previous)) {
        m_reconnectFailures.insert(current, m_reconnectFailures.take(previous));
    }
    if (m_reconnectTimers.contains(previous)) {
        m_reconnectTimers.insert(current, m_reconnectTimers.take(previous));
    }
    if (m_lastSeen.contains(previous)) {
        m_lastSeen.insert(current, m_lastSeen.take(previous));
    }
    if (m_departureChecks.contains(previous)) {
        m_departureChecks.insert(current, m_departureChecks.take(previous));
    }
    for (QSet<QUuid>* phones : { &m_unheardSinceLinkEnd, &m_lastLook, &m_departed }) {
        if (phones->remove(previous)) {
            phones->insert(current);
        }
    }
    if (m_released.remove(previous)) {
        m_released.insert(current);
    }
}

// A lost link is tried again at once; each further failure in a row waits twice as long (1 s up to
// a minute), so a phone that is away does not keep the radio busy. Hearing the phone again ends the
// wait (`phoneSeen`). While the settling time after its link ended runs and the phone is unheard, it
// is tried every `SettlingRetryInterval` instead, and those tries count as one failure.
void KeyAuthCentralManager::connectionLost(const std::shared_ptr<BluetoothPeripheral>& peripheral)
{
    const QUuid identifier = peripheral->identifier();
    // With the radio off the power-on reconnects every phone; a key deleted meanwhile no longer wants it.
    if (m_released.remove(identifier) || !belongsToKey(*peripheral)
        || m_manager->state() != platform::BluetoothRadio::State::poweredOn) {
        m_reconnectFailures.remove(identifier);
        return;
    }
    const int failures = m_reconnectFailures.value(identifier);
    const bool settling = failures > 0 && m_unheardSinceLinkEnd.contains(identifier);
    if (!settling) {
        m_reconnectFailures.insert(identifier, failures + 1);
    }
    if (failures == 0) {
        m_manager->connect(peripheral);
        return;
    }
    const auto delay = settling
        ? SettlingRetryInterval
        : std::min<std::chrono::milliseconds>(
            std::chrono::milliseconds(1'000) * (qint64(1) << std::min(failures - 1, 6)), MaxReconnectDelay);
    QPointer<Timer>& timer = m_reconnectTimers[identifier];
    if (!timer) {
        timer = m_clock.createTimer(this);
        timer->setSingleShot(true);
    }
    timer->disconnect(this);
    connect(timer, &Timer::timeout, this, [this, weak = std::weak_ptr<BluetoothPeripheral>(peripheral)] {
        const auto target = weak.lock();
        if (target && target->state() == LinkState::disconnected && belongsToKey(*target)) {
            m_manager->connect(target);
        }
    });
    timer->start(delay);
}

void KeyAuthCentralManager::checkDepartureAfter(const QUuid& identifier, std::chrono::milliseconds delay)
{
    QPointer<Timer>& check = m_departureChecks[identifier];
    if (!check) {
        check = m_clock.createTimer(this);
        check->setSingleShot(true);
        // Looked up when it fires: the phone may be known by another identifier by then.
        connect(check, &Timer::timeout, this,
            [this, timer = check.data()] { confirmDepartures(m_departureChecks.key(QPointer<Timer>(timer))); });
    }
    check->start(delay);
}

void KeyAuthCentralManager::confirmDepartures(const QUuid& identifier)
{
    if (identifier.isNull() || m_manager->state() != platform::BluetoothRadio::State::poweredOn) {
        return;
    }
    // Heard within the time it is given, the phone has not left, though the link our back-off brings
    // back may still be coming: it is given its time again, counted from that sighting.
    if (const auto last = m_lastSeen.constFind(identifier); last != m_lastSeen.cend()) {
        const std::chrono::nanoseconds since = m_clock.monotonicNow() - *last;
        if (since < LinkEndSettling) {
            checkDepartureAfter(identifier, std::chrono::ceil<std::chrono::milliseconds>(LinkEndSettling - since));
            return;
        }
    }
    // Unheard all through its settling time, the phone is looked for once more and that look decides:
    // one back in reach at the last moment is linked by it.
    if (m_unheardSinceLinkEnd.remove(identifier) && lookOnceMore(identifier)) {
        return;
    }
    bool gone = false;
    for (const auto& key : m_keyManager.quillmarGoKeys()) {
        if (!key->peripheralId() || key->peripheralId()->rawValue().uuid() != identifier) {
            continue;
        }
        // A phone linked again is here, whether or not it has proved its key yet.
        const std::shared_ptr<BluetoothPeripheral>& peripheral = key->peripheral();
        if (peripheral && peripheral->state() == LinkState::connected) {
            continue;
        }
        key->confirmDeparture();
        gone = true;
    }
    if (gone) {
        m_departed.insert(identifier);
    }
}

bool KeyAuthCentralManager::lookOnceMore(const QUuid& identifier)
{
    const auto found = m_manager->retrievePeripherals({ identifier });
    if (found.isEmpty()) {
        return false;
    }
    const std::shared_ptr<BluetoothPeripheral>& peripheral = found.first();
    if (!belongsToKey(*peripheral)) {
        return false;
    }
    if (peripheral->state() == LinkState::disconnected) {
        if (const QPointer<Timer> retry = m_reconnectTimers.value(identifier)) {
            retry->stop();
        }
        peripheral->setDelegate(this);
        m_manager->connect(peripheral);
    } else if (peripheral->state() != LinkState::connecting) {
        return false;
    }
    m_lastLook.insert(identifier);
    return true;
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
    if (m_released.contains(peripheral.identifier())) {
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
        m_verifyingSalt.remove(key->keyLockId()->id());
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
                m_released.insert(peripheral->identifier());
                m_manager->cancelPeripheralConnection(peripheral);
            }
            if (const QPointer<Timer> retry = m_encryptionRetries.take(peripheral->identifier())) {
                retry->deleteLater();
            }
            if (const QPointer<Timer> reconnect = m_reconnectTimers.take(peripheral->identifier())) {
                reconnect->deleteLater();
            }
            if (const QPointer<Timer> check = m_departureChecks.take(peripheral->identifier())) {
                check->deleteLater();
            }
            m_lastSeen.remove(peripheral->identifier());
            m_unheardSinceLinkEnd.remove(peripheral->identifier());
            m_lastLook.remove(peripheral->identifier());
            m_departed.remove(peripheral->identifier());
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

void KeyAuthCentralManager::dropExpiredSalts(QList<VerifyingSalt>& salts) const
{
    const std::chrono::nanoseconds oldest = m_clock.monotonicNow() - SaltLifetime;
    salts.removeIf([&oldest](const VerifyingSalt& entry) { return entry.sentAt < oldest; });
}

void KeyAuthCentralManager::sendSalt(QuillmarGo& key, BluetoothPeripheral& peripheral)
{
    const std::optional<KeyLockId> keyLockId = key.keyLockId();
    if (!keyLockId) {
        return;
    }
    const Salt salt = makeSalt();
    const std::optional<Encrypted<Salt>> encrypted = key.encryptionKey().encrypt(salt, EncryptionKey::Padding::None);
    if (!encrypted) {
        centralLog().error(u"Failed to encrypt salt for %s", { key.description() });
        return;
    }
    if (m_waitingAck.contains(peripheral.identifier())) {
        centralLog().error(u"peripheral %{public}@ might not be available", { centralPeripheralId(peripheral) });
    }
    QList<VerifyingSalt>& salts = m_verifyingSalt[keyLockId->id()];
    dropExpiredSalts(salts);
    salts.append(VerifyingSalt { salt, m_clock.monotonicNow() });
    while (salts.size() > MaxSaltsPerKey) {
        salts.removeFirst();
    }
    write(peripheral, CentralCommand(CentralCommand::KeyUpdateSalt { *encrypted, *keyLockId }));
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
    m_lastCommand.insert(peripheral.identifier(), *value);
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
        handleOTPResponse(otp->requestId, otp->response, otp->challenge);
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
    const bool verified = decryptKeyStatus(data, *key, peripheral);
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

bool KeyAuthCentralManager::decryptKeyStatus(const QByteArray& data, QuillmarGo& key, BluetoothPeripheral& peripheral)
{
    const std::optional<KeyStatusData> status = KeyStatusData::fromEncrypted(data, key.encryptionKey());
    if (!status) {
        centralLog().error(u"Failed to decrypt KeyEnableCommand for %s", { key.description() });
        return false;
    }
    const std::optional<KeyLockId> keyLockId = key.keyLockId();
    const auto entry = keyLockId ? m_verifyingSalt.find(keyLockId->id()) : m_verifyingSalt.end();
    if (entry == m_verifyingSalt.end()) {
        centralLog().error(u"Can not find salt for %s", { key.description() });
        return false;
    }
    QList<VerifyingSalt>& salts = *entry;
    dropExpiredSalts(salts);
    const auto match = std::find_if(salts.cbegin(), salts.cend(),
        [&status](const VerifyingSalt& sent) { return sent.salt.rawValue() == status->salt.rawValue(); });
    if (match == salts.cend()) {
        centralLog().error(
            u"No matching salt available for %s in %ld salts", { key.description(), qint64(salts.size()) });
        return false;
    }
    key.setRoundtripTime(std::chrono::duration<double, std::milli>(m_clock.monotonicNow() - match->sentAt).count());
    salts.removeIf([&status](const VerifyingSalt& sent) { return sent.salt.rawValue() == status->salt.rawValue(); });
    m_keyManager.setEnabled(status->isEnabled, peripheral, *keyLockId);
    return true;
}

void KeyAuthCentralManager::handleAck(BluetoothPeripheral& peripheral)
{
    m_waitingAck.remove(peripheral.identifier());
    for (const auto& handle : m_manager->retrievePeripherals({ peripheral.identifier() })) {
        m_keyManager.attach(handle);
    }
    for (const auto& key : m_keyManager.keys(peripheral)) {
        if (const std::optional<KeyLockId> keyLockId = key->keyLockId()) {
            m_verifyingSalt.remove(keyLockId->id());
        }
    }
}

void KeyAuthCentralManager::peripheralDidWriteValue(
    BluetoothPeripheral& peripheral, const QUuid&, const QUuid&, const std::optional<BluetoothError>& error)
{
    if (error) {
        handleWriteError(peripheral, *error);
    }
}

void KeyAuthCentralManager::handleWriteError(BluetoothPeripheral& peripheral, const BluetoothError& error)
{
    centralLog().error(u"Error writing value to %{public}@: %@",
        { displayName(GattCharacteristics::keyCommand()), error.userMessage() });
    const auto keys = m_keyManager.keys(peripheral);
    centralLog().error(u"Peripheral error for keys %s", { centralKeyList(keys) });
    if (keys.size() >= 2) {
        centralLog().error(u"There are multiple keys for this peripheral and can't determine which key gets error");
        return;
    }
    std::optional<PeripheralCommand> command;
    if (const auto last = m_lastCommand.constFind(peripheral.identifier()); last != m_lastCommand.cend()) {
        try {
            command = BinaryDecoder::decode<PeripheralCommand>(*last);
        } catch (const KeyCommandCodingError&) {
        }
    }
    if (command) {
        // An approval answer carries its challenge: kept out of the stored log.
        if (command->as<PeripheralCommand::NotifyOTP>()) {
            centralLog().error(u"Failed to respond to %{private}s", { command->description() });
        } else {
            centralLog().error(u"Failed to respond to %{public}s", { command->description() });
        }
    }
    const std::optional<KeyAuthError> mapped = centralKeyAuthError(error);
    if (!mapped) {
        m_keyManager.setState(QuillmarGo::State::disconnected, peripheral);
        return;
    }
    centralLog().error(u"Peripheral error: %{public}s", { enumText(*mapped) });
    switch (*mapped) {
    case KeyAuthError::lockNotFound:
        markCommandKeys(command, peripheral);
        break;
    case KeyAuthError::unlikelyError:
        m_keyManager.setDisconnected(peripheral);
        break;
    case KeyAuthError::insufficientEncryption:
        markCommandKeys(command, peripheral);
        retryAfterInsufficientEncryption(peripheral);
        break;
    case KeyAuthError::success:
    case KeyAuthError::notSupported:
    case KeyAuthError::wrongState:
        break;
    }
}

void KeyAuthCentralManager::markCommandKeys(
    const std::optional<PeripheralCommand>& command, BluetoothPeripheral& peripheral)
{
    if (!command) {
        return;
    }
    if (const auto* status = command->as<PeripheralCommand::NotifyKeyStatus>()) {
        m_keyManager.setState(QuillmarGo::State::failedToConnect, peripheral, status->keyLockId);
    } else if (const auto* request = command->as<PeripheralCommand::RequestSalt>()) {
        if (request->keyLockIds.isEmpty()) {
            m_keyManager.setDisconnected(peripheral);
        }
        for (const KeyLockId& keyLockId : request->keyLockIds) {
            m_keyManager.setState(QuillmarGo::State::failedToConnect, peripheral, keyLockId);
        }
    }
}

// One retry per phone at a time: failures while it waits would otherwise each start another, and
// every retry writes to every phone key.
void KeyAuthCentralManager::retryAfterInsufficientEncryption(BluetoothPeripheral& peripheral)
{
    const QUuid identifier = peripheral.identifier();
    if (m_encryptionRetries.value(identifier)) {
        return;
    }
    centralLog().error(u"Insufficient encryption. Retrying...");
    Timer* timer = m_clock.createTimer(this);
    timer->setSingleShot(true);
    m_encryptionRetries.insert(identifier, timer);
    connect(
        timer, &Timer::timeout, this, [this, timer, identifier, target = QPointer<BluetoothPeripheral>(&peripheral)] {
            m_encryptionRetries.remove(identifier);
            timer->deleteLater();
            refreshSalts();
            if (target && centralHasKeyCommand(*target)) {
                sendLockName(*target);
            }
        });
    timer->start(EncryptionRetryDelay);
}

void KeyAuthCentralManager::readRSSIOfConnectedKeys()
{
    ++m_timerCounter;
    const auto keys = m_keyManager.quillmarGoKeys();
    const bool present = std::any_of(
        keys.cbegin(), keys.cend(), [](const auto& key) { return key->authenticated() && !key->isScanning(); });
    if (present && m_timerCounter % RssiTicksWhileAuthenticated != 0) {
        return;
    }
    QSet<const BluetoothPeripheral*> asked;
    for (const auto& key : keys) {
        const BluetoothPeripheral* peripheral = key->peripheral().get();
        if (!peripheral || !key->isConnected() || peripheral->state() != LinkState::connected
            || asked.contains(peripheral)) {
            continue;
        }
        asked.insert(peripheral);
        key->peripheral()->readRssi();
    }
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
    m_otpRequestRepository.insert_or_assign(request.requestID(), request);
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
        startAPIApproval(request.requestID());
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

void KeyAuthCentralManager::startAPIApproval(const QString& requestId)
{
    centralLog().info(u"Making Auth API Flow");
    const auto stored = m_otpRequestRepository.find(requestId);
    if (stored == m_otpRequestRepository.end()) {
        return;
    }
    const AuthRequest& request = stored->second;
    QList<KeyChallenge> challenges;
    for (const auto& key : m_keyManager.quillmarGoKeys()) {
        if (std::optional<KeyChallenge> challenge
            = KeyChallenge::make(key->serialNumber(), key->encryptionKey(), request.challengeValue())) {
            challenges.append(*challenge);
        }
    }
    if (challenges.isEmpty()) {
        centralLog().error(u"Challenge generation failed");
        respond(requestId, false, request.challengeValue());
        m_otpRequestRepository.erase(requestId);
        return;
    }
    OTPChallengeRequest body;
    body.requestId = requestId;
    body.keyChallenge = challenges;
    body.webUrl = request.websiteUrl();
    [](QPointer<KeyAuthCentralManager> self, std::shared_ptr<TwoFactorWebProtocol> web, OTPChallengeRequest sent,
        QString id) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            auto registering = web->otpChallengeRequest(sent);
            co_await registering;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) {
            co_return;
        }
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& error) {
                centralLog().error(u"Challenge request failed %@", { QString::fromUtf8(error.what()) });
            }
            const auto held = self->m_otpRequestRepository.find(id);
            if (held != self->m_otpRequestRepository.end()) {
                self->respond(id, false, held->second.challengeValue());
                self->m_otpRequestRepository.erase(held);
            }
            co_return;
        }
        if (self->m_otpRequestRepository.count(id) != 0) {
            self->m_polledRequests.insert(id);
            self->startApprovalPolling();
        }
    }(QPointer(this), m_otpWebService, body, requestId);
}

void KeyAuthCentralManager::startApprovalPolling()
{
    m_pendingRequestCount = 0;
    m_otpAuthenticationTimer->start(ApprovalPollInterval);
}

bool KeyAuthCentralManager::isPollingApproval() const
{
    return m_otpAuthenticationTimer->isActive();
}

void KeyAuthCentralManager::pollApproval()
{
    // One status query at a time: a slow gateway must not pile them up.
    if (m_approvalQueryInFlight) {
        return;
    }
    QList<QString> pending;
    for (const auto& [id, request] : m_otpRequestRepository) {
        if (request.status() == AuthResponseStatus::pending) {
            pending.append(id);
        }
    }
    if (pending.isEmpty() || m_pendingRequestCount > MaxApprovalAnswers) {
        stopApprovalPolling();
        centralLog().error(u"no pending request");
        return;
    }
    m_approvalQueryInFlight = true;
    requestApprovalStatus(pending);
}

void KeyAuthCentralManager::stopApprovalPolling()
{
    m_otpAuthenticationTimer->stop();
    // Every request the gateway was asked about and that is still open gets its one answer.
    const QSet<QString> polled = std::exchange(m_polledRequests, {});
    for (const QString& id : polled) {
        const auto stored = m_otpRequestRepository.find(id);
        if (stored == m_otpRequestRepository.end()) {
            continue;
        }
        if (stored->second.status() == AuthResponseStatus::pending) {
            respond(id, false, stored->second.challengeValue());
        }
        m_otpRequestRepository.erase(stored);
    }
}

QCoro::Task<> KeyAuthCentralManager::requestApprovalStatus(QList<QString> requestIds)
{
    QPointer<KeyAuthCentralManager> self(this);
    centralLog().error(u"Making API Request");
    std::shared_ptr<TwoFactorWebProtocol> web = m_otpWebService;
    std::optional<OTPChallengeResponse> answer;
    QString failure;
    try {
        auto querying = web->otpChallengeResponse(OTPChallengeResponseRequest { requestIds });
        answer = co_await querying;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!self) {
        co_return;
    }
    m_approvalQueryInFlight = false;
    if (!answer) {
        BannerView::hideBanner();
        stopApprovalPolling();
        centralLog().error(u"Challenge request failed %@", { failure });
        co_return;
    }
    if (!m_otpAuthenticationTimer->isActive()) {
        co_return;
    }
    ++m_pendingRequestCount;
    for (const ChallengeResponse& response : answer->pendingChallenges) {
        if (!response.completed) {
            continue;
        }
        BannerView::hideBanner();
        const auto stored = m_otpRequestRepository.find(response.requestId);
        bool accepted = false;
        QString challengeValue;
        if (stored != m_otpRequestRepository.end()) {
            challengeValue = stored->second.challengeValue();
            accepted = response.userResponse && response.userResponse->approvalStatus
                && stored->second.matchesChallenge(response.userResponse->challengeResponse);
        }
        if (accepted) {
            BannerView::showSuccess(QStringLiteral("MFA Authentiication"), QStringLiteral("Request was approved"));
        }
        forgetRequest(response.requestId);
        respond(response.requestId, accepted, challengeValue);
    }
}

void KeyAuthCentralManager::forgetRequest(const QString& requestId)
{
    // An answered request is done with: kept, one the phone denied would stay pending and keep every
    // later gateway flow polling until its bound.
    m_otpRequestRepository.erase(requestId);
    m_polledRequests.remove(requestId);
}

void KeyAuthCentralManager::respond(const QString& requestId, bool accepted, const QString& challengeValue)
{
    m_notifications.postOwned(BridgeAuthorisationKeys::notificationAuthenticateWithOTPResponse.toString(),
        std::make_unique<AuthResponseNotice>(AuthResponse {
            requestId, accepted ? AuthResponseStatus::accepted : AuthResponseStatus::rejected, challengeValue }));
}

void KeyAuthCentralManager::handleOTPResponse(const QString& requestId, bool response, const QString& challenge)
{
    centralLog().error(u"Got OTP Authentcation %s response %{bool}d challenge %s", { requestId, response, challenge });
    BannerView::hideBanner();
    const auto stored = m_otpRequestRepository.find(requestId);
    const bool accepted
        = response && stored != m_otpRequestRepository.end() && stored->second.matchesChallenge(challenge);
    if (accepted) {
        BannerView::showSuccess(QStringLiteral("MFA Authentiication"), QStringLiteral("Request was approved"));
    }
    forgetRequest(requestId);
    respond(requestId, accepted, challenge);
}

} // namespace quillmar
