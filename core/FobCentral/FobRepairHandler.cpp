#include "core/FobCentral/FobRepairHandler.h"

#include "base/QMLogger.h"
#include "core/Foundation/Clock.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "platform/Bluetooth/BluetoothCentralManager.h"

namespace quillmar {

namespace {

const QMLogger& repairLog()
{
    return QMLogger::fobCentral();
}

QString errorText(const std::optional<platform::BluetoothError>& error)
{
    return error ? error->userMessage() : QStringLiteral("nil");
}

QString characteristicText(const QUuid& characteristic)
{
    return displayName(CharacteristicId(characteristic));
}

} // namespace

QString peripheralDescription(const platform::BluetoothPeripheral& peripheral)
{
    const QString identifier = peripheral.identifier().toString(QUuid::WithoutBraces).toUpper();
    if (!peripheral.name()) {
        return identifier;
    }
    // The handle's address tells apart two handles of one device (forgotten and found again).
    const QString address = QStringLiteral("0x") + QString::number(quintptr(&peripheral), 16);
    return *peripheral.name() + u'(' + enumText(peripheral.state()) + u"): " + address + u", " + identifier.left(8);
}

FobRepairHandler::FobRepairHandler(platform::BluetoothCentralManager& manager,
    platform::BluetoothPeripheralDelegate& delegate, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_delegate(delegate)
    , m_clock(clock)
{
}

FobRepairHandler::~FobRepairHandler()
{
    for (const Repair& repair : std::as_const(m_repairs)) {
        if (repair.peripheral->delegate() == &m_delegate) {
            repair.peripheral->setDelegate(nullptr);
        }
    }
}

void FobRepairHandler::repair(
    const std::shared_ptr<Fob>& fob, const std::shared_ptr<platform::BluetoothPeripheral>& peripheral)
{
    const QUuid id = peripheral->identifier();
    if (m_repairs.contains(id)) {
        return;
    }
    const auto heldOff = m_heldOffUntil.constFind(id);
    if (heldOff != m_heldOffUntil.constEnd()) {
        if (m_clock.now() < *heldOff) {
            return;
        }
        m_heldOffUntil.erase(heldOff);
    }
    repairLog().fault(u"Fob timestamp difference is out of tolerance, repairing fob: %f", { fob->clockDrift() });
    Repair& repair = m_repairs[id];
    repair.fob = fob;
    repair.peripheral = peripheral;
    repair.description = fob->name() + u' ' + peripheralDescription(*peripheral);
    repair.timeout = m_clock.createTimer(this);
    repair.timeout->setSingleShot(true);
    connect(repair.timeout, &Timer::timeout, this, [this, id] {
        repairLog().error(u"Fob repair timed out: %s", { m_repairs.value(id).description });
        abandon(id);
    });
    repair.timeout->start(Timeout);
    m_manager.connect(peripheral);
}

void FobRepairHandler::didConnect(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral)
{
    const auto repair = m_repairs.constFind(peripheral->identifier());
    if (repair == m_repairs.constEnd()) {
        return;
    }
    repairLog().info(u"Did connect peripheral %s", { repair->description });
    peripheral->setDelegate(&m_delegate);
    peripheral->discoverServices({ GattServices::fobService().rawValue() });
}

void FobRepairHandler::didFailToConnect(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
    const std::optional<platform::BluetoothError>& error)
{
    repairLog().error(u"Failed to connect %@: %@", { peripheralDescription(*peripheral), errorText(error) });
    if (m_repairs.contains(peripheral->identifier())) {
        abandon(peripheral->identifier());
    }
}

void FobRepairHandler::didDisconnect(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
    const std::optional<platform::BluetoothError>& error)
{
    if (error) {
        repairLog().error(u"Peripheral Disconnected %@: %@", { peripheralDescription(*peripheral), errorText(error) });
    } else {
        repairLog().info(u"Peripheral Disconnected %@", { peripheralDescription(*peripheral) });
    }
    if (m_repairs.contains(peripheral->identifier())) {
        // The link went before the repair finished.
        abandon(peripheral->identifier());
    }
}

void FobRepairHandler::didDiscoverServices(
    platform::BluetoothPeripheral& peripheral, const std::optional<platform::BluetoothError>& error)
{
    if (!m_repairs.contains(peripheral.identifier())) {
        return;
    }
    if (error) {
        repairLog().error(u"Failed to discover fob service: %@", { errorText(error) });
        abandon(peripheral.identifier());
        return;
    }
    const QUuid fobService = GattServices::fobService().rawValue();
    if (!peripheral.services().contains(fobService)) {
        repairLog().error(u"Can't find fob service. %s", { serviceDisplayNames(peripheral.services()) });
        abandon(peripheral.identifier());
        return;
    }
    peripheral.discoverCharacteristics({ GattCharacteristics::quillmar().rawValue() }, fobService);
}

void FobRepairHandler::didDiscoverCharacteristics(platform::BluetoothPeripheral& peripheral, const QUuid& service,
    const std::optional<platform::BluetoothError>& error)
{
    const QUuid id = peripheral.identifier();
    const auto repair = m_repairs.find(id);
    if (repair == m_repairs.end()) {
        repairLog().info(
            u"Can't find peripheral in repairingKeys: %s", { id.toString(QUuid::WithoutBraces).toUpper() });
        return;
    }
    if (error) {
        repairLog().error(u"Failed to discover characteristics for fob service: %@", { errorText(error) });
        abandon(id);
        return;
    }
    if (service != GattServices::fobService().rawValue()) {
        repairLog().error(u"Can't find fob service");
        abandon(id);
        return;
    }
    const QList<QUuid> characteristics = peripheral.characteristics(service);
    if (!characteristics.isEmpty()) {
        repairLog().info(u"Discover characteristics %s for %@",
            { characteristicDisplayNames(characteristics), repair->description });
    }
    repair->characteristicFound = characteristics.contains(GattCharacteristics::quillmar().rawValue());
    if (!repair->characteristicFound) {
        repairLog().error(u"Can't find quillmar characteristic");
        abandon(id);
        return;
    }
    writeChallenge(*repair);
}

void FobRepairHandler::writeChallenge(Repair& repair)
{
    std::optional<DTU> challenge = DTU::challenge(repair.fob->encryptionKey());
    if (!challenge) {
        repairLog().error(u"Encryption failed");
        abandon(repair.peripheral->identifier());
        return;
    }
    repair.dtu = std::move(challenge);
    repair.peripheral->writeValue(
        repair.dtu->encryptedData(), GattServices::fobService().rawValue(), GattCharacteristics::quillmar().rawValue());
}

void FobRepairHandler::didWriteValue(platform::BluetoothPeripheral& peripheral, const QUuid& characteristic,
    const std::optional<platform::BluetoothError>& error)
{
    const QUuid id = peripheral.identifier();
    if (!m_repairs.contains(id)) {
        return;
    }
    if (error) {
        repairLog().error(u"Failed to write to %@: %@", { characteristicText(characteristic), errorText(error) });
        abandon(id);
        return;
    }
    if (characteristic != GattCharacteristics::quillmar().rawValue()) {
        repairLog().error(u"Wrong writing characteristic: %@", { characteristicText(characteristic) });
        return;
    }
    peripheral.readValue(GattServices::fobService().rawValue(), characteristic);
}

void FobRepairHandler::didUpdateValue(platform::BluetoothPeripheral& peripheral, const QUuid& characteristic,
    const std::optional<QByteArray>& value, const std::optional<platform::BluetoothError>& error)
{
    const QUuid id = peripheral.identifier();
    const auto repair = m_repairs.find(id);
    if (repair == m_repairs.end()) {
        return;
    }
    if (error) {
        repairLog().error(u"Failed to write to %@: %@", { characteristicText(characteristic), errorText(error) });
        abandon(id);
        return;
    }
    if (characteristic != GattCharacteristics::quillmar().rawValue()) {
        repairLog().error(u"Wrong characteristic: %@", { characteristicText(characteristic) });
        return;
    }
    if (!value) {
        repairLog().error(u"No reading value found: %@", { characteristicText(characteristic) });
        abandon(id);
        return;
    }
    if (!repair->dtu) {
        repairLog().error(u"Can't find fob");
        abandon(id);
        return;
    }
    const std::shared_ptr<Fob> fob = repair->fob;
    const std::optional<double> offset = repair->dtu->verify(EncryptedBlock(*value), fob->encryptionKey(), m_clock);
    if (!offset) {
        repairLog().error(u"Failed to decrypt remote data");
        abandon(id);
        return;
    }
    repairLog().info(u"DTU completed! adjusted offset %f", { *offset - fob->dateOffset() });
    fob->completeRepair(*offset);
    const std::shared_ptr<platform::BluetoothPeripheral> handle = repair->peripheral;
    drop(id);
    m_manager.cancelPeripheralConnection(handle);
}

void FobRepairHandler::abandon(const QUuid& peripheral)
{
    const auto repair = m_repairs.constFind(peripheral);
    if (repair == m_repairs.constEnd()) {
        return;
    }
    const std::shared_ptr<platform::BluetoothPeripheral> handle = repair->peripheral;
    drop(peripheral);
    m_heldOffUntil.insert(peripheral, m_clock.now().addSecs(Backoff.count()));
    m_manager.cancelPeripheralConnection(handle);
}

void FobRepairHandler::drop(const QUuid& peripheral)
{
    Repair repair = m_repairs.take(peripheral);
    if (repair.timeout) {
        repair.timeout->deleteLater();
        repair.timeout->stop();
    }
    if (repair.peripheral && repair.peripheral->delegate() == &m_delegate) {
        repair.peripheral->setDelegate(nullptr);
    }
}

} // namespace quillmar
