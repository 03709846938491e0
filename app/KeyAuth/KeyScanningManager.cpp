#include "app/KeyAuth/KeyScanningManager.h"

#include <QRegularExpression>

#include "app/KeyAuth/KeyCommandChannel.h"
#include "app/KeyAuth/DiscoveredDevice.h"
#include "base/QMLogger.h"
#include "core/FobCentral/FobRepairHandler.h"
#include "core/KeyDevices/ManufacturerData.h"
#include "platform/Bluetooth/BluetoothAdvertisement.h"

namespace quillmar {

namespace {

const QMLogger& log()
{
    return QMLogger::keyScanning();
}

QList<QUuid> pairingServices()
{
    return { GattServices::quillmarGo().rawValue(), GattServices::quillmarGoAdditional().rawValue() };
}

bool namesAPairingService(const QList<QUuid>& services)
{
    return services.contains(GattServices::quillmarGo().rawValue())
        || services.contains(GattServices::quillmarGoAdditional().rawValue());
}

QString errorText(const std::optional<platform::BluetoothError>& error)
{
    return error ? error->userMessage() : QStringLiteral("nil");
}

} // namespace

std::optional<PairingText> parsePairingName(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("QMG(\\d)([0-9A-F]{4})(\\d)?"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const std::optional<PairingMode> mode = enumFromRawValue<PairingMode>(match.captured(1).toInt());
    if (!mode) {
        return std::nullopt;
    }
    std::optional<DevicePlatformType> deviceType;
    if (match.hasCaptured(3)) {
        const int type = match.captured(3).toInt();
        if (type <= int(DevicePlatformType::android)) {
            deviceType = DevicePlatformType(type);
        }
    }
    return PairingText { *mode, deviceType, match.captured(2) };
}

std::optional<PairingText> parsePairingManufacturerData(const QByteArray& data)
{
    if (data.size() < 5) {
        return std::nullopt;
    }
    return parsePairingName(u"QMG" + QString::fromUtf8(data.mid(2)));
}

KeyScanningManager::KeyScanningManager(
    platform::BluetoothRadio& radio, bool isQuillmarGo, ScanningHandler scanningHandler, Clock& clock)
    : m_isQuillmarGo(isQuillmarGo)
    , m_scanningHandler(std::move(scanningHandler))
    , m_clock(clock)
{
    m_fobDelegate.owner = this;
    m_fobDelegate.isFob = true;
    m_phoneDelegate.owner = this;
    m_peripheralDelegate.owner = this;
    m_manager = radio.makeCentralManager(m_fobDelegate);
    m_iOSManager = radio.makeCentralManager(m_phoneDelegate);
}

KeyScanningManager::~KeyScanningManager()
{
    stop();
    for (const auto& device : std::as_const(m_discoveredDevices)) {
        if (device->peripheral()->delegate() == &m_peripheralDelegate) {
            device->peripheral()->setDelegate(nullptr);
        }
    }
}

void KeyScanningManager::stop()
{
    m_manager->stopScan();
    m_iOSManager->stopScan();
    for (const auto& device : std::as_const(m_discoveredDevices)) {
        if (device->peripheral()->state() == platform::BluetoothPeripheral::LinkState::connected) {
            device->manager().cancelPeripheralConnection(device->peripheral());
        }
    }
}

void KeyScanningManager::handleStateUpdate(bool isFob, platform::BluetoothRadio::State state)
{
    log().info(u"Key Scanning Manager for %{public}s: %{public}s",
        { isFob ? QStringLiteral("Fob") : QStringLiteral("iOS"), enumText(state) });
    if (state != platform::BluetoothRadio::State::poweredOn) {
        return;
    }
    platform::BluetoothCentralManager& manager = isFob ? *m_manager : *m_iOSManager;
    manager.stopScan();
    if (isFob) {
        manager.scanForPeripherals();
    } else if (m_isQuillmarGo) {
        scanForPeripherals(manager, { GattServices::quillmarGo(), GattServices::quillmarGoAdditional() });
    }
}

void KeyScanningManager::handleDiscovery(bool isFob, const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
    const platform::BluetoothAdvertisement& advertisement, int rssi)
{
    m_discoveredPeripherals.insert(PeripheralId(LowercaseUUID(peripheral->identifier())));
    if (isFob) {
        handleFobAdvertisement(peripheral, advertisement, rssi);
    } else {
        handlePhoneAdvertisement(peripheral, advertisement, rssi);
    }
}

void KeyScanningManager::handleFobAdvertisement(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
    const platform::BluetoothAdvertisement& advertisement, int rssi)
{
    if (!advertisement.manufacturerData) {
        return;
    }
    const std::optional<ManufacturerData> data = ManufacturerData::fromData(*advertisement.manufacturerData);
    if (!data) {
        return;
    }
    const std::optional<PairingMode> mode = pairingMode(*data);
    if (!mode) {
        return;
    }
    addOrUpdate(std::make_shared<DiscoveredDevice>(u"Quillmar " + data->displayUID(), peripheral, *m_manager, *mode,
                    rssi, data, std::nullopt, m_clock),
        rssi, true, QString());
}

void KeyScanningManager::handlePhoneAdvertisement(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
    const platform::BluetoothAdvertisement& advertisement, int rssi)
{
    std::optional<PairingText> text;
    if (advertisement.localName) {
        text = parsePairingName(*advertisement.localName);
    }
    if (!text && advertisement.manufacturerData) {
        text = parsePairingManufacturerData(*advertisement.manufacturerData);
    }
    if (!text) {
        return;
    }
    const auto device = std::make_shared<DiscoveredDevice>(peripheral->name().value_or(QStringLiteral("iPhone")),
        peripheral, *m_iOSManager, text->mode, rssi, std::nullopt, text->deviceType, m_clock);
    if (!advertisement.serviceUuids.isEmpty()) {
        if (namesAPairingService(advertisement.serviceUuids)) {
            addOrUpdate(device, rssi, true, QStringLiteral("- Found in Service UUIDs"));
        }
        return;
    }
    if (namesAPairingService(advertisement.overflowServiceUuids)) {
        addOrUpdate(device, rssi, false, QStringLiteral("Found in Overflow Service UUIDs"));
        discoverPhoneServices(peripheral);
    }
}

void KeyScanningManager::addOrUpdate(
    const std::shared_ptr<DiscoveredDevice>& device, int rssi, bool notify, const QString& detail)
{
    const QUuid identifier = device->peripheral()->identifier();
    const auto found = std::find_if(m_discoveredDevices.begin(), m_discoveredDevices.end(),
        [&](const auto& known) { return known->peripheral()->identifier() == identifier; });
    if (found == m_discoveredDevices.end()) {
        m_discoveredDevices.append(device);
        log().info(u"Discover new device: %s %s", { device->description(), detail });
        if (notify) {
            m_scanningHandler(device);
        }
        return;
    }
    // An entry in additional-pairing mode is never replaced by a later advertisement.
    if (!(*found)->sameAs(*device) && (*found)->pairingMode() != PairingMode::additional) {
        device->setRssiStats((*found)->rssiStats());
        log().info(u"Discovered device updated: %s -> %s", { (*found)->description(), device->description() });
        *found = device;
        m_scanningHandler(device);
    }
    (*found)->setRssi(rssi);
}

void KeyScanningManager::discoverPhoneServices(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral)
{
    if (peripheral->state() != platform::BluetoothPeripheral::LinkState::connected) {
        log().info(u"Connecting... %@", { peripheralDescription(*peripheral) });
        peripheral->setDelegate(&m_peripheralDelegate);
        m_iOSManager->connect(peripheral);
        return;
    }
    const QList<QUuid> services = peripheral->services();
    if (services.isEmpty()) {
        log().info(u"Discovering service... %@", { peripheralDescription(*peripheral) });
        peripheral->discoverServices(pairingServices());
        return;
    }
    if (namesAPairingService(services)) {
        return;
    }
    log().info(u"Retry discovering service... %@", { peripheralDescription(*peripheral) });
    peripheral->discoverServices(pairingServices());
}

void KeyScanningManager::handleConnection(bool isFob, const std::shared_ptr<platform::BluetoothPeripheral>& peripheral)
{
    if (isFob) {
        return;
    }
    log().info(u"Connected to %@", { peripheralDescription(*peripheral) });
    peripheral->discoverServices(pairingServices());
}

void KeyScanningManager::handleDiscoveredServices(
    platform::BluetoothPeripheral& peripheral, const std::optional<platform::BluetoothError>& error)
{
    if (error) {
        log().error(u"Failed to discover service %{public}@", { errorText(error) });
        return;
    }
    const QList<QUuid> services = peripheral.services();
    const auto service = std::find_if(
        services.cbegin(), services.cend(), [](const QUuid& uuid) { return namesAPairingService({ uuid }); });
    if (service == services.cend()) {
        return;
    }
    const auto device = std::find_if(m_discoveredDevices.cbegin(), m_discoveredDevices.cend(),
        [&](const auto& known) { return known->peripheral().get() == &peripheral; });
    if (device == m_discoveredDevices.cend()) {
        return;
    }
    log().info(
        u"Discover %{public}@ for iOS %@", { displayName(ServiceId(*service)), peripheralDescription(peripheral) });
    (*device)->setQuillmarGoService(ServiceId(*service));
    if (services.contains(GattServices::quillmarGoAdditional().rawValue())) {
        log().info(u"Found Additional Pairing UUID. Updating pairing mode.");
        (*device)->setPairingMode(PairingMode::additional);
    }
    m_scanningHandler(*device);
}

void KeyScanningManager::ManagerDelegate::centralManagerDidUpdateState(platform::BluetoothRadio::State state)
{
    owner->handleStateUpdate(isFob, state);
}

void KeyScanningManager::ManagerDelegate::centralManagerDidDiscover(
    const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
    const platform::BluetoothAdvertisement& advertisement, int rssi)
{
    owner->handleDiscovery(isFob, peripheral, advertisement, rssi);
}

void KeyScanningManager::ManagerDelegate::centralManagerDidConnect(
    const std::shared_ptr<platform::BluetoothPeripheral>& peripheral)
{
    owner->handleConnection(isFob, peripheral);
}

void KeyScanningManager::ManagerDelegate::centralManagerDidFailToConnect(
    const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
    const std::optional<platform::BluetoothError>& error)
{
    log().error(
        u"Failed to connect peripheral %@: %{public}@", { peripheralDescription(*peripheral), errorText(error) });
}

void KeyScanningManager::ManagerDelegate::centralManagerDidDisconnect(
    const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
    const std::optional<platform::BluetoothError>& error)
{
    log().error(u"Did disconnect peripheral %@: %{public}@", { peripheralDescription(*peripheral), errorText(error) });
}

void KeyScanningManager::PhoneDelegate::peripheralDidDiscoverServices(
    platform::BluetoothPeripheral& peripheral, const std::optional<platform::BluetoothError>& error)
{
    owner->handleDiscoveredServices(peripheral, error);
}

} // namespace quillmar
