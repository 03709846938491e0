#include "core/FobCentral/FobCentralManager.h"

#include <utility>

#include <QPointer>

#include "base/QMLogger.h"
#include "core/Account/AuthenticationWebProtocol.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/FobCentral/FobRepairHandler.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/DetachedTask.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/KeyDevices/ManufacturerData.h"

namespace quillmar {

namespace {

const QMLogger& fobLog()
{
    return QMLogger::fobCentral();
}

// The same fob may be paired to two users of this computer; each pairing keeps its own timer.
QString fobKey(const Fob& fob)
{
    return fob.userId().uuidString() + u'/' + fob.serialNumber().text();
}

// True when the advertisement's block opens with the fob's key and names its serial: only such an
// advertisement may tie a peripheral to the fob or start a repair, since the uid alone is two
// bytes that any device can send.
bool provesFob(const ManufacturerData& advertisement, const Fob& fob)
{
    const std::optional<DecryptedManufacturerData> record = advertisement.decrypt(fob.encryptionKey());
    return record && record->serialNumber == fob.serialNumber();
}

} // namespace

FobCentralManager::FobCentralManager(std::shared_ptr<platform::BluetoothRadio> radio,
    std::shared_ptr<UserStore> userStore, std::shared_ptr<AuthenticationWebProtocol> networkClient,
    std::shared_ptr<const LocalLockId> localLockId, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_radio(std::move(radio))
    , m_userStore(std::move(userStore))
    , m_networkClient(std::move(networkClient))
    , m_localLockId(std::move(localLockId))
    , m_clock(clock)
{
    m_manager = m_radio->makeCentralManager(*this);
    m_handler = std::make_unique<FobRepairHandler>(*m_manager, *this, m_clock);
}

FobCentralManager::~FobCentralManager()
{
    // The repairs let go of their peripherals before the manager that links them goes.
    m_handler.reset();
    m_manager.reset();
}

bool FobCentralManager::isScanning() const
{
    return m_manager->isScanning();
}

bool FobCentralManager::anyUserHasKey() const
{
    const auto& users = m_userStore->users();
    return std::any_of(users.cbegin(), users.cend(), [](const auto& user) { return !user->keys().isEmpty(); });
}

void FobCentralManager::startScanningIfNecessary()
{
    if (m_manager->isScanning() || m_manager->state() != platform::BluetoothRadio::State::poweredOn) {
        return;
    }
    m_manager->scanForPeripherals();
}

void FobCentralManager::didAddFob(const std::shared_ptr<Fob>&)
{
    startScanningIfNecessary();
}

void FobCentralManager::didRemoveFob(const std::shared_ptr<Fob>& fob)
{
    // The removed fob's timer would otherwise fire on a fob nobody holds any more.
    if (fob) {
        cancelTimer(fobKey(*fob));
        m_awaitedAfterRadio.remove(fobKey(*fob));
    }
    if (!anyUserHasKey()) {
        m_manager->stopScan();
    }
}

void FobCentralManager::centralManagerDidUpdateState(platform::BluetoothRadio::State state)
{
    fobLog().info(u"FobCentralManager: %{public}s", { enumText(state) });
    if (state == platform::BluetoothRadio::State::poweredOn) {
        if (anyUserHasKey()) {
            m_manager->scanForPeripherals();
        }
        // The fobs that were being heard when the radio went get their full time again, counted from
        // now: one that left meanwhile departs then, one still here is heard long before.
        const QSet<QString> awaited = std::exchange(m_awaitedAfterRadio, {});
        for (const auto& user : m_userStore->users()) {
            for (const auto& key : user->keys()) {
                const auto fob = std::dynamic_pointer_cast<Fob>(key);
                if (fob && awaited.contains(fobKey(*fob))) {
                    restartTimer(fobKey(*fob), fob);
                }
            }
        }
        return;
    }
    // Without the radio nothing is heard, and its silence is no sign that a fob left: no timeout runs
    // until the radio is back.
    for (const auto& user : m_userStore->users()) {
        for (const auto& key : user->keys()) {
            if (const auto fob = std::dynamic_pointer_cast<Fob>(key)) {
                const QString timerKey = fobKey(*fob);
                if (m_timers.contains(timerKey)) {
                    m_awaitedAfterRadio.insert(timerKey);
                }
                fob->radioLost();
                cancelTimer(timerKey);
            }
        }
    }
}

void FobCentralManager::centralManagerDidDiscover(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
    const platform::BluetoothAdvertisement& advertisement, int rssi)
{
    if (!anyUserHasKey()) {
        m_manager->stopScan();
        return;
    }
    if (!advertisement.manufacturerData) {
        return;
    }
    const std::optional<ManufacturerData> data = ManufacturerData::fromData(*advertisement.manufacturerData);
    if (!data) {
        return;
    }
    const PeripheralId peripheralId(peripheral->identifier());
    // A copy: applying an advertisement may change the users' keys.
    const QList<std::shared_ptr<User>> users = m_userStore->users();
    for (const auto& user : users) {
        const QList<std::shared_ptr<Key>> keys = user->keys();
        for (const auto& key : keys) {
            const auto fob = std::dynamic_pointer_cast<Fob>(key);
            if (!fob || !(fob->peripheralId() == peripheralId || fob->uid() == data->uid)) {
                continue;
            }
            if (fob->state() == Fob::State::needsRepair && data->mode == KeyMode::unlocking) {
                if (provesFob(*data, *fob)) {
                    m_handler->repair(fob, peripheral);
                    return;
                }
                continue;
            }
            handleFob(user, fob, peripheral, *data, rssi);
        }
    }
}

void FobCentralManager::handleFob(const std::shared_ptr<User>& owner, const std::shared_ptr<Fob>& fob,
    const std::shared_ptr<platform::BluetoothPeripheral>& peripheral, const ManufacturerData& advertisement, int rssi)
{
    const bool wasInRange = fob->inRange();
    // What the fob drops as a possible recording played back (an older clock, or the newest repeated
    // too late) shows nothing of it: it neither binds the sender nor keeps the fob present, so the fob
    // goes out of range 30 seconds after the last live advertisement however long a replay goes on.
    if (!fob->handleAdvertisement(advertisement, rssi)) {
        return;
    }
    if (!fob->peripheralId() && provesFob(advertisement, *fob)) {
        fob->setPeripheralId(PeripheralId(peripheral->identifier()));
        m_userStore->saveUsers();
    }
    checkBattery(owner, fob);
    restartTimer(fobKey(*fob), fob);
    if (!wasInRange && fob->inRange()) {
        fobLog().info(u"In Range: %s", { fob->description() });
    }
}

void FobCentralManager::checkBattery(const std::shared_ptr<User>& owner, const std::shared_ptr<Fob>& fob)
{
    const auto& battery = fob->batteryStatus();
    if (!battery || battery->batteryLevel > LowBatteryLevel) {
        return;
    }
    if (fob->lastEmailSent()
        && fob->lastEmailSent()->secsTo(m_clock.now()) <= qint64(LowBatteryEmailInterval.count())) {
        return;
    }
    const QString requestKey = fobKey(*fob);
    if (m_batteryRequests.contains(requestKey) || !owner->appCanSendEmails()) {
        return;
    }
    const std::optional<LockId> lockId = m_localLockId ? m_localLockId->value() : std::nullopt;
    if (!lockId) {
        fobLog().error(u"Failed to send low battery email: %@", { QStringLiteral("no lock id") });
        return;
    }
    m_batteryRequests.insert(requestKey);
    const int percent = int(battery->batteryLevel);
    runDetached(sendLowBatteryEmail(owner, fob, *lockId, percent), fobLog(), QStringLiteral("Low battery email"));
}

QCoro::Task<> FobCentralManager::sendLowBatteryEmail(
    std::shared_ptr<User> owner, std::shared_ptr<Fob> fob, LockId lockId, int percent)
{
    const QPointer<FobCentralManager> self(this);
    const std::shared_ptr<AuthenticationWebProtocol> client = m_networkClient;
    const std::shared_ptr<UserStore> store = m_userStore;
    Clock* clock = &m_clock;
    const QString requestKey = fobKey(*fob);
    try {
        auto request = client->sendLowBatteryEmail(owner->email(), lockId, fob->serialNumber(), percent);
        co_await request;
    } catch (const std::exception& error) {
        fobLog().error(u"Failed to send low battery email: %@", { error });
    }
    // A failed request counts as sent, so a broken service is not asked again on every advertisement.
    fob->setLastEmailSent(clock->now());
    store->saveUsers();
    if (self) {
        self->m_batteryRequests.remove(requestKey);
    }
}

void FobCentralManager::restartTimer(const QString& key, const std::shared_ptr<Fob>& fob)
{
    cancelTimer(key);
    Timer* timer = m_clock.createTimer(this);
    timer->setSingleShot(true);
    connect(timer, &Timer::timeout, this, [this, key, fob, timer] {
        fob->outOfRange();
        if (m_timers.value(key) == timer) {
            m_timers.remove(key);
        }
        timer->deleteLater();
        fobLog().info(u"Out of Range (timeout): %s", { fob->description() });
    });
    m_timers.insert(key, timer);
    timer->start(OutOfRangeTimeout);
}

void FobCentralManager::cancelTimer(const QString& key)
{
    if (Timer* timer = m_timers.take(key)) {
        timer->stop();
        timer->deleteLater();
    }
}

void FobCentralManager::centralManagerDidConnect(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral)
{
    m_handler->didConnect(peripheral);
}

void FobCentralManager::centralManagerDidFailToConnect(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
    const std::optional<platform::BluetoothError>& error)
{
    m_handler->didFailToConnect(peripheral, error);
}

void FobCentralManager::centralManagerDidDisconnect(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
    const std::optional<platform::BluetoothError>& error)
{
    m_handler->didDisconnect(peripheral, error);
}

void FobCentralManager::peripheralDidDiscoverServices(
    platform::BluetoothPeripheral& peripheral, const std::optional<platform::BluetoothError>& error)
{
    m_handler->didDiscoverServices(peripheral, error);
}

void FobCentralManager::peripheralDidDiscoverCharacteristics(platform::BluetoothPeripheral& peripheral,
    const QUuid& service, const std::optional<platform::BluetoothError>& error)
{
    m_handler->didDiscoverCharacteristics(peripheral, service, error);
}

void FobCentralManager::peripheralDidWriteValue(platform::BluetoothPeripheral& peripheral, const QUuid&,
    const QUuid& characteristic, const std::optional<platform::BluetoothError>& error)
{
    m_handler->didWriteValue(peripheral, characteristic, error);
}

void FobCentralManager::peripheralDidUpdateValue(platform::BluetoothPeripheral& peripheral, const QUuid&,
    const QUuid& characteristic, const std::optional<QByteArray>& value,
    const std::optional<platform::BluetoothError>& error)
{
    m_handler->didUpdateValue(peripheral, characteristic, value, error);
}

} // namespace quillmar
