#include "app/KeyAuth/KeyAuthPeripheralManager.h"

#include <algorithm>

#include <QStringList>

#include "app/KeyAuth/BinaryDecoder.h"
#include "app/KeyAuth/BinaryEncoder.h"
#include "app/KeyAuth/CentralCommand.h"
#include "app/KeyAuth/KeyAuthNotifications.h"
#include "app/KeyAuth/KeyCommandCodingError.h"
#include "app/KeyAuth/KeyStatusData.h"
#include "app/KeyAuth/PeripheralCommand.h"
#include "app/Proximity/GeoFenceMonitor.h"
#include "base/QMLogger.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "core/KeyDevices/Lock.h"
#include "core/VaultSessions/SharedSuiteFlags.h"
#include "platform/Bluetooth/BluetoothCentral.h"
#include "platform/Bluetooth/BluetoothRadio.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

using platform::BluetoothAttRequest;
using platform::BluetoothCentral;
using platform::BluetoothGattCharacteristic;
using platform::BluetoothRadio;

namespace {

// Where an older version kept the switch: the standard suite, under the shared flag's own name.
constexpr platform::SettingKey<bool> LegacyAllKeyDisabled { u"isAllKeyDisabled", false };

const QMLogger& peripheralLog()
{
    return QMLogger::keyAuth();
}

QUuid keyServiceUuid()
{
    return GattServices::keyService().rawValue();
}

QUuid keyCommandUuid()
{
    return GattCharacteristics::keyCommand().rawValue();
}

QString idListText(const QList<KeyLockId>& ids)
{
    QStringList texts;
    for (const KeyLockId& id : ids) {
        texts.append(id.id());
    }
    return u'[' + texts.join(QStringLiteral(", ")) + u']';
}

PeripheralCommand requestSaltCommand(const QList<KeyLockId>& keyLockIds)
{
    return PeripheralCommand(PeripheralCommand::RequestSalt { keyLockIds });
}

} // namespace

KeyAuthPeripheralManager::KeyAuthPeripheralManager(std::shared_ptr<BluetoothRadio> radio,
    std::shared_ptr<UserStore> userStore, std::shared_ptr<GeoFenceMonitor> geofence,
    std::shared_ptr<SharedSuiteFlags> suiteFlags, const std::shared_ptr<platform::SettingsStore>& standardDefaults,
    Clock& clock, NotificationCenter& notifications, QObject* parent)
    : QObject(parent)
    , m_radio(std::move(radio))
    , m_userStore(std::move(userStore))
    , m_geofence(std::move(geofence))
    , m_suiteFlags(std::move(suiteFlags))
    , m_clock(clock)
    , m_notifications(notifications)
    , m_keyCommandCharacteristic(makeKeyCommandCharacteristic())
{
    // An older version kept the switch in the standard suite: it moves to the shared one, once.
    if (standardDefaults) {
        const QString legacyKey = LegacyAllKeyDisabled.name.toString();
        const QVariant legacy = standardDefaults->rawValue(legacyKey);
        if (legacy.isValid() && legacy.typeId() == QMetaType::Bool) {
            m_suiteFlags->setAllKeyDisabled(legacy.toBool());
            standardDefaults->removeValue(legacyKey);
        }
    }
    // The switch survives restarts: "off" set by the desktop action or an earlier run stays off.
    m_allKeyDisabled = m_suiteFlags->isAllKeyDisabled();

    connect(m_userStore.get(), &UserStore::usersChanged, this, &KeyAuthPeripheralManager::updateAdvertising);
    connect(m_userStore.get(), &UserStore::userLoggedOut, this, [this](const std::shared_ptr<User>& user) {
        // A logout drops the account's keys at once: nothing of it is kept to answer with.
        m_deletedLocks.removeIf([&user](const DeletedLock& deleted) { return deleted.userId == user->id(); });
    });

    platform::BluetoothPeripheralManagerOptions options;
    options.restoreIdentifier = RestoreIdentifier.toString();
    m_manager = m_radio->makePeripheralManager(*this, options);
}

KeyAuthPeripheralManager::~KeyAuthPeripheralManager() = default;

BluetoothGattCharacteristic KeyAuthPeripheralManager::makeKeyCommandCharacteristic()
{
    // Encrypted links only: the phone bonds once, and its identity address keeps its central id.
    return BluetoothGattCharacteristic { keyCommandUuid(),
        BluetoothGattCharacteristic::read | BluetoothGattCharacteristic::write | BluetoothGattCharacteristic::notify,
        BluetoothGattCharacteristic::readable | BluetoothGattCharacteristic::writeable
            | BluetoothGattCharacteristic::readEncryptionRequired
            | BluetoothGattCharacteristic::writeEncryptionRequired,
        std::nullopt };
}

bool KeyAuthPeripheralManager::isPoweredOn() const
{
    return m_manager && m_manager->state() == BluetoothRadio::State::poweredOn;
}

QString KeyAuthPeripheralManager::describe(const BluetoothCentral& central) const
{
    // The phone by its identifier: the name of its lock is the one the phone gives itself, often its
    // owner's.
    return central.identifier().toString(QUuid::WithoutBraces).toUpper();
}

// MARK: the switch

void KeyAuthPeripheralManager::setAllKeyDisabled(bool disabled)
{
    if (disabled == m_allKeyDisabled) {
        return;
    }
    m_allKeyDisabled = disabled;
    m_suiteFlags->setAllKeyDisabled(disabled);
    m_notifications.post(KeyAuthNotifications::allKeysEnabled.toString());
    requestSaltFromConnectedLocks();
}

bool KeyAuthPeripheralManager::isQuillmarGoDisabled() const
{
    return m_allKeyDisabled || (m_geofence && m_geofence->isOutsideSafeRegions());
}

void KeyAuthPeripheralManager::requestSaltFromConnectedLocks()
{
    if (!isPoweredOn()) {
        return;
    }
    const QList<std::shared_ptr<Lock>> locks = m_userStore->connectedLocks();
    if (locks.isEmpty()) {
        return;
    }
    QList<KeyLockId> ids;
    for (const auto& lock : locks) {
        ids.append(lock->keyLockId());
    }
    send(requestSaltCommand(ids), std::nullopt);
}

void KeyAuthPeripheralManager::requestSalt(const std::shared_ptr<Lock>& lock)
{
    if (!lock || !lock->central() || !isPoweredOn()) {
        return;
    }
    const std::shared_ptr<Lock> stored = m_userStore->getLock(*lock);
    if (!stored) {
        return;
    }
    requestSalt({ stored->keyLockId() }, QList<std::shared_ptr<BluetoothCentral>> { lock->central() });
}

void KeyAuthPeripheralManager::deleteLock(const std::shared_ptr<Lock>& lock)
{
    if (!lock) {
        return;
    }
    peripheralLog().error(u"Deleting lock %{public}s (%s)", { lock->keyLockId().id(), lock->name() });
    if (!lock->central()) {
        return;
    }
    lock->setIsEnabled(false);
    // The lock leaves the store right after this: keep what answers its phone's next salt, so the
    // phone learns that the key is off here.
    const KeyLockId keyLockId = lock->keyLockId();
    if (const auto user = m_userStore->getUser(keyLockId); user && user->encryptionKey()) {
        m_deletedLocks.removeIf([&keyLockId](const DeletedLock& deleted) { return deleted.keyLockId == keyLockId; });
        m_deletedLocks.append({ keyLockId, lock->central()->identifier(), lock->central(), user->id(),
            *user->encryptionKey(), lock->name(), m_clock.now().addMSecs(DeletedLockGrace.count()) });
    }
    requestSalt({ keyLockId }, QList<std::shared_ptr<BluetoothCentral>> { lock->central() });
}

const KeyAuthPeripheralManager::DeletedLock* KeyAuthPeripheralManager::deletedLock(
    const KeyLockId& keyLockId, const QUuid& centralId)
{
    const QDateTime now = m_clock.now();
    m_deletedLocks.removeIf([&now](const DeletedLock& deleted) { return deleted.until <= now; });
    for (const DeletedLock& deleted : std::as_const(m_deletedLocks)) {
        if (deleted.keyLockId == keyLockId && deleted.centralId == centralId) {
            return &deleted;
        }
    }
    return nullptr;
}

bool KeyAuthPeripheralManager::hasDeletedLock(const QUuid& centralId)
{
    const QDateTime now = m_clock.now();
    m_deletedLocks.removeIf([&now](const DeletedLock& deleted) { return deleted.until <= now; });
    return std::any_of(m_deletedLocks.cbegin(), m_deletedLocks.cend(),
        [&centralId](const DeletedLock& deleted) { return deleted.centralId == centralId; });
}

// MARK: power, publication and advertising

void KeyAuthPeripheralManager::peripheralManagerDidUpdateState(BluetoothRadio::State state)
{
    peripheralLog().info(u"KeyAuthPeripheralManager: %{public}s", { enumText(state) });
    m_suiteFlags->setBTEnabled(state == BluetoothRadio::State::poweredOn);
    switch (state) {
    case BluetoothRadio::State::poweredOn:
        if (m_state == State::initial) {
            publishService();
        } else {
            QList<KeyLockId> ids;
            for (const auto& user : m_userStore->users()) {
                for (const auto& lock : user->locks()) {
                    ids.append(lock->keyLockId());
                }
            }
            requestSalt(ids, std::nullopt);
        }
        break;
    case BluetoothRadio::State::poweredOff:
        m_userStore->disconnectAll();
        break;
    case BluetoothRadio::State::resetting:
        m_userStore->disconnectAll();
        m_state = State::initial;
        m_keyCommandCharacteristic = makeKeyCommandCharacteristic();
        break;
    case BluetoothRadio::State::unknown:
    case BluetoothRadio::State::unsupported:
    case BluetoothRadio::State::unauthorized:
        break;
    }
    updateAdvertising();
}

void KeyAuthPeripheralManager::publishService()
{
    if (m_publishRetry) {
        m_publishRetry->stop();
    }
    m_state = State::serviceAdded;
    m_manager->addService({ keyServiceUuid(), true, { m_keyCommandCharacteristic } });
}

void KeyAuthPeripheralManager::peripheralManagerDidAddService(
    const QUuid& service, const std::optional<platform::BluetoothError>& error)
{
    const QString serviceText = service.toString(QUuid::WithoutBraces).toUpper();
    if (!error) {
        peripheralLog().info(u"service added: %{public}@", { serviceText });
        m_publishRetryDelay = FirstPublishRetry;
        updateAdvertising();
        return;
    }
    peripheralLog().error(u"Failed to add service: %{public}@: %@", { serviceText, *error });
    // Without the service no phone key can reach this computer: publish again, ever more patiently.
    m_state = State::initial;
    if (!m_publishRetry) {
        m_publishRetry = m_clock.createTimer(this);
        m_publishRetry->setSingleShot(true);
        connect(m_publishRetry, &Timer::timeout, this, [this] {
            if (m_state == State::initial && isPoweredOn()) {
                publishService();
            }
        });
    }
    m_publishRetry->start(m_publishRetryDelay);
    m_publishRetryDelay = std::min(m_publishRetryDelay * 2, LastPublishRetry);
}

void KeyAuthPeripheralManager::updateAdvertising()
{
    if (!m_manager) {
        return;
    }
    // A phone key finds this computer only by its advertisement: on while there is a lock to serve.
    const bool wanted = isPoweredOn() && m_state == State::serviceAdded && m_userStore->hasAnyLock();
    if (wanted && !m_manager->isAdvertising()) {
        m_manager->startAdvertising({ QString(), { keyServiceUuid() } });
    } else if (!wanted && m_manager->isAdvertising()) {
        m_manager->stopAdvertising();
    }
}

void KeyAuthPeripheralManager::peripheralManagerDidStartAdvertising(
    const std::optional<platform::BluetoothError>& error)
{
    if (error) {
        peripheralLog().error(u"Failed to start advertising %{public}@", { *error });
    }
}

void KeyAuthPeripheralManager::peripheralManagerWillRestoreState(
    const platform::BluetoothPeripheralRestoration& restoration)
{
    const QString keys = u'[' + restoration.keys().join(QStringLiteral(", ")) + u']';
    peripheralLog().info(u"KeyAuthPeripheral will restore state: %{public}s", { keys });
    if (!restoration.services) {
        return;
    }
    const auto service = std::find_if(restoration.services->cbegin(), restoration.services->cend(),
        [](const platform::BluetoothGattService& candidate) { return candidate.uuid == keyServiceUuid(); });
    if (service == restoration.services->cend()) {
        return;
    }
    if (const BluetoothGattCharacteristic* characteristic = service->characteristic(keyCommandUuid())) {
        peripheralLog().info(u"Restore service: %{public}@, characteristic: %{public}@",
            { displayName(GattServices::keyService()), displayName(GattCharacteristics::keyCommand()) });
        m_keyCommandCharacteristic = *characteristic;
    }
    m_state = State::serviceAdded;
}

// MARK: subscriptions and outgoing commands

void KeyAuthPeripheralManager::peripheralManagerDidSubscribe(
    const std::shared_ptr<BluetoothCentral>& central, const QUuid& characteristic)
{
    peripheralLog().info(u"Subscribe to '%{public}@' for %{public}@",
        { describe(*central), displayName(CharacteristicId(characteristic)) });
    m_userStore->connectTo(central);
    QList<KeyLockId> ids;
    for (const auto& user : m_userStore->users()) {
        for (const auto& lock : user->locks()) {
            if (lock->centralId().rawValue().uuid() == central->identifier()) {
                ids.append(lock->keyLockId());
            }
        }
    }
    requestSalt(ids, QList<std::shared_ptr<BluetoothCentral>> { central });
}

void KeyAuthPeripheralManager::peripheralManagerDidUnsubscribe(
    const std::shared_ptr<BluetoothCentral>& central, const QUuid& characteristic)
{
    peripheralLog().info(u"Unsubscribe from '%{public}@' for %{public}@",
        { describe(*central), displayName(CharacteristicId(characteristic)) });
    m_userStore->disconnectFrom(*central);
}

void KeyAuthPeripheralManager::requestSalt(const QList<KeyLockId>& keyLockIds, const Centrals& centrals)
{
    QString centralsText = QStringLiteral("nil");
    if (centrals) {
        QStringList names;
        for (const auto& central : *centrals) {
            names.append(describe(*central));
        }
        centralsText = u'[' + names.join(QStringLiteral(", ")) + u']';
    }
    peripheralLog().info(u"Request salt for %{public}s: %{public}s", { idListText(keyLockIds), centralsText });
    send(requestSaltCommand(keyLockIds), centrals);
}

void KeyAuthPeripheralManager::send(const PeripheralCommand& command, const Centrals& centrals)
{
    QByteArray value;
    try {
        value = BinaryEncoder::encode(command);
    } catch (const KeyCommandCodingError&) {
        // Only a key-lock id without hex digits fails, which no stored lock or received command has;
        // such a command is dropped rather than thrown into the event loop.
        peripheralLog().error(u"PeripheralCommand should be binary encodable");
        return;
    }
    // A refused notification is lost: the next subscription, power-on, switch change or retry asks again.
    m_manager->updateValue(value, keyServiceUuid(), m_keyCommandCharacteristic.uuid, centrals);
}

// MARK: requests

void KeyAuthPeripheralManager::respond(const BluetoothAttRequest& request, KeyAuthError result, const QByteArray& value)
{
    // Answered from the event loop, after the handler has finished its work.
    QMetaObject::invokeMethod(
        this,
        [this, request, result, value] {
            if (m_manager) {
                m_manager->respond(request, attErrorCode(result), value);
            }
        },
        Qt::QueuedConnection);
}

void KeyAuthPeripheralManager::peripheralManagerDidReceiveRead(const BluetoothAttRequest& request)
{
    peripheralLog().info(u"Receive read from %{public}@", { describe(*request.central) });
    respond(request, KeyAuthError::success, BinaryEncoder::encode(PeripheralCommand(PeripheralCommand::Ack {})));
}

void KeyAuthPeripheralManager::peripheralManagerDidReceiveWrite(const BluetoothAttRequest& request)
{
    respond(request, handleWrite(request));
}

KeyAuthError KeyAuthPeripheralManager::handleWrite(const BluetoothAttRequest& request)
{
    if (request.characteristic != m_keyCommandCharacteristic.uuid) {
        return KeyAuthError::unlikelyError;
    }
    std::optional<CentralCommand> command;
    try {
        command = BinaryDecoder::decode<CentralCommand>(request.value);
    } catch (const KeyCommandCodingError&) {
        peripheralLog().error(u"Unknown command: %{public}s", { QString::fromLatin1(request.value.toHex().toUpper()) });
        return KeyAuthError::notSupported;
    }
    const std::shared_ptr<BluetoothCentral>& central = request.central;
    // An approval request names the website it is for: kept out of the stored log.
    const bool privateText = command->as<CentralCommand::AuthRequest>() != nullptr;
    if (!m_userStore->connectTo(central) && !hasDeletedLock(central->identifier())) {
        peripheralLog().error(privateText ? QStringView(u"Receive Write %{private}s: No lock available for %{public}@")
                                          : QStringView(u"Receive Write %{public}s: No lock available for %{public}@"),
            { command->description(), describe(*central) });
        return KeyAuthError::lockNotFound;
    }
    peripheralLog().info(privateText ? QStringView(u"Receive write from '%{public}@': %{private}s")
                                     : QStringView(u"Receive write from '%{public}@': %{public}s"),
        { describe(*central), command->description() });

    if (const auto* salt = command->as<CentralCommand::KeyUpdateSalt>()) {
        return updateKeyStatus(salt->salt, salt->keyLockId, central);
    }
    if (const auto* verify = command->as<CentralCommand::VerifyStatus>()) {
        return verifyKey(verify->success, central, verify->keyLockId);
    }
    if (const auto* name = command->as<CentralCommand::LockName>()) {
        m_userStore->updateLockName(name->name, central);
        return KeyAuthError::success;
    }
    if (const auto* retry = command->as<CentralCommand::RetryAuthentication>()) {
        m_userStore->updateAllState(Lock::AuthState::notAuthenticated, retry->keyLockIds, *central);
        requestSalt(retry->keyLockIds, QList<std::shared_ptr<BluetoothCentral>> { central });
        return KeyAuthError::success;
    }
    if (const auto* approval = command->as<CentralCommand::AuthRequest>()) {
        peripheralLog().info(u"Did request write for OTP");
        m_notifications.postOwned(KeyAuthNotifications::receivedOTPRequest.toString(),
            std::make_unique<AuthRequestPayloadNotice>(approval->request));
        return KeyAuthError::success;
    }
    return KeyAuthError::notSupported;
}

KeyAuthError KeyAuthPeripheralManager::updateKeyStatus(
    const Encrypted<Salt>& encryptedSalt, const KeyLockId& keyLockId, const std::shared_ptr<BluetoothCentral>& writer)
{
    const std::shared_ptr<Lock> lock = m_userStore->getLock(keyLockId);
    if (!lock) {
        if (const DeletedLock* deleted = deletedLock(keyLockId, writer->identifier())) {
            return answerDeletedLock(*deleted, encryptedSalt);
        }
    }
    // Only the phone paired for this lock may ask about it.
    if (lock && lock->centralId().rawValue().uuid() != writer->identifier()) {
        peripheralLog().error(u"Lock not found for %{public}s", { keyLockId.id() });
        return KeyAuthError::lockNotFound;
    }
    const std::shared_ptr<User> user = m_userStore->getUser(keyLockId);
    if (!lock || !lock->central() || !user) {
        peripheralLog().error(u"Lock not found for %{public}s", { keyLockId.id() });
        return KeyAuthError::success;
    }
    if (!user->encryptionKey()) {
        peripheralLog().error(u"No encryption key for user %{private}s: %{public}s", { user->email(), keyLockId.id() });
        return KeyAuthError::insufficientEncryption;
    }
    const EncryptionKey& key = *user->encryptionKey();
    const std::optional<Salt> salt = key.decrypt(encryptedSalt, EncryptionKey::Padding::None);
    if (!salt) {
        peripheralLog().error(u"Failed to decrypt salt for %{public}s", { keyLockId.id() });
        return KeyAuthError::insufficientEncryption;
    }
    if (lock->state() != Lock::AuthState::authenticated) {
        m_userStore->updateState(Lock::AuthState::verifying, keyLockId);
    }
    const KeyStatusData status { !isQuillmarGoDisabled() && lock->isEnabled(), *salt };
    const std::optional<PeripheralCommand> command = PeripheralCommand::encryptedKeyStatus(status, keyLockId, key);
    if (!command) {
        peripheralLog().error(u"Failed to encrypt KeyEnable command");
        return KeyAuthError::insufficientEncryption;
    }
    peripheralLog().info(u"Update key status for %{public}s: %{public}s", { keyLockId.id(), status.description() });
    send(*command, QList<std::shared_ptr<BluetoothCentral>> { lock->central() });
    return KeyAuthError::success;
}

KeyAuthError KeyAuthPeripheralManager::answerDeletedLock(
    const DeletedLock& deleted, const Encrypted<Salt>& encryptedSalt)
{
    if (!m_userStore->getUser(deleted.userId)) {
        peripheralLog().error(u"Lock not found for %{public}s", { deleted.keyLockId.id() });
        return KeyAuthError::success;
    }
    const std::optional<Salt> salt = deleted.encryptionKey.decrypt(encryptedSalt, EncryptionKey::Padding::None);
    if (!salt) {
        peripheralLog().error(u"Failed to decrypt salt for %{public}s", { deleted.keyLockId.id() });
        return KeyAuthError::insufficientEncryption;
    }
    const KeyStatusData status { false, *salt };
    const std::optional<PeripheralCommand> command
        = PeripheralCommand::encryptedKeyStatus(status, deleted.keyLockId, deleted.encryptionKey);
    if (!command) {
        peripheralLog().error(u"Failed to encrypt KeyEnable command");
        return KeyAuthError::insufficientEncryption;
    }
    peripheralLog().info(
        u"Update key status for %{public}s: %{public}s", { deleted.keyLockId.id(), status.description() });
    send(*command, QList<std::shared_ptr<BluetoothCentral>> { deleted.central });
    return KeyAuthError::success;
}

KeyAuthError KeyAuthPeripheralManager::verifyKey(
    bool success, const std::shared_ptr<BluetoothCentral>& central, const KeyLockId& keyLockId)
{
    const std::shared_ptr<Lock> lock = m_userStore->getLock(keyLockId);
    // Only the phone paired for this lock may report on it.
    if (!lock || lock->centralId().rawValue().uuid() != central->identifier()) {
        peripheralLog().error(u"Verify Status: No lock available for %{public}@", { describe(*central) });
        return KeyAuthError::lockNotFound;
    }
    const Lock::AuthState state = lock->state();
    if (state == Lock::AuthState::verifying || state == Lock::AuthState::authenticated) {
        m_userStore->updateState(
            success ? Lock::AuthState::authenticated : Lock::AuthState::failure, lock->keyLockId());
        if (success) {
            return KeyAuthError::success;
        }
        peripheralLog().error(u"Failed to verify key for %s, keyLockId: %{public}s", { lock->name(), keyLockId.id() });
        return KeyAuthError::insufficientEncryption;
    }
    if (success) {
        peripheralLog().error(u"The key is in wrong state (%{public}s), but verify status succeeded: %s, keyLockId: "
                              u"%{public}s",
            { enumText(state), lock->name(), keyLockId.id() });
        m_userStore->updateState(Lock::AuthState::authenticated, lock->keyLockId());
        return KeyAuthError::success;
    }
    peripheralLog().error(u"The key is in wrong state: %{public}s", { enumText(state) });
    return KeyAuthError::wrongState;
}

} // namespace quillmar
