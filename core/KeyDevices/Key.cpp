#include "core/KeyDevices/Key.h"

#include "core/Foundation/JsonCoding.h"
#include "core/KeyDevices/KeyDeviceKeys.h"
#include "core/KeyDevices/LocalLockId.h"

namespace quillmar {

namespace {

constexpr std::chrono::seconds KeyStatsWindow { 300 };

// Keys whose malformed values cost only themselves: old choices and the platform.
template <typename T> std::optional<T> keyOptionalIgnoringErrors(const QJsonObject& object, const QString& key)
{
    try {
        return json::optionalField<T>(object, key);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

} // namespace

Key::Key(QString name, UserId userId, SerialNumber serialNumber, EncryptionKey encryptionKey,
    FirmwareVersion firmwareVersion, std::optional<PeripheralId> peripheralId,
    std::shared_ptr<platform::BluetoothPeripheral> peripheral, std::optional<DevicePlatformType> deviceType,
    KeyEnvironment environment)
    : m_environment(std::move(environment))
    , m_peripheral(std::move(peripheral))
    , m_peripheralId(std::move(peripheralId))
    , m_serialNumber(std::move(serialNumber))
    , m_deviceType(deviceType)
    , m_encryptionKey(std::move(encryptionKey))
    , m_userId(std::move(userId))
    , m_firmwareVersion(firmwareVersion)
    , m_name(std::move(name))
    , m_rssiStats(makeRssiStats(InitialRSSI, *m_environment.clock))
{
    if (m_peripheral) {
        m_peripheralName = m_peripheral->name();
    }
}

Key::Key(const StoredFields& fields, KeyEnvironment environment)
    : Key(fields.name, fields.userId, fields.serialNumber, fields.encryptionKey, fields.firmwareVersion,
        fields.peripheralId, nullptr, fields.deviceType, std::move(environment))
{
    m_isFrozen = fields.isFrozen;
    m_peripheralName = fields.peripheralName;
    m_deviceUnlock = fields.deviceUnlock;
    m_lockOnWalkAway = fields.lockOnWalkAway;
}

Key::~Key() = default;

std::unique_ptr<RSSIStats> Key::makeRssiStats(double initialValue, Clock& clock)
{
    auto stats = std::make_unique<RSSIStats>(KeyStatsWindow, QStringList { Statistic::raw }, initialValue, clock);
    // Start the estimate at the first reading rather than at 0 dBm, where a distant key's first
    // reading would still filter to "present".
    stats->setSeedsWithFirstSample(true);
    return stats;
}

std::optional<LockId> Key::lockId() const
{
    if (!m_environment.localLockId) {
        return std::nullopt;
    }
    return m_environment.localLockId->value();
}

void Key::adoptEnvironment(const KeyEnvironment& environment)
{
    if (!m_environment.localLockId) {
        m_environment.localLockId = environment.localLockId;
    }
    if (!m_environment.keyRangeOffset) {
        m_environment.keyRangeOffset = environment.keyRangeOffset;
    }
}

std::optional<KeyLockId> Key::keyLockId() const
{
    if (const std::optional<LockId> lock = lockId()) {
        return KeyLockId::make(*lock, m_serialNumber);
    }
    return std::nullopt;
}

void Key::setPeripheral(std::shared_ptr<platform::BluetoothPeripheral> peripheral)
{
    m_peripheral = std::move(peripheral);
    if (m_peripheral) {
        m_peripheralId = PeripheralId(m_peripheral->identifier());
        m_peripheralName = m_peripheral->name();
    } else {
        m_peripheralName.reset();
    }
    Q_EMIT peripheralChanged();
}

QString Key::deviceTypeName() const
{
    if (m_deviceType == DevicePlatformType::fob) {
        return QStringLiteral("fob");
    }
    if (m_deviceType == DevicePlatformType::android) {
        return QStringLiteral("android");
    }
    return QStringLiteral("iphone");
}

void Key::setName(const QString& name)
{
    m_name = name;
    Q_EMIT nameChanged();
    post(KeyDeviceKeys::keyDetailUpdated);
}

void Key::setIsFrozen(bool isFrozen)
{
    m_isFrozen = isFrozen;
    Q_EMIT isFrozenChanged();
    post(KeyDeviceKeys::keyRangeUpdated);
}

void Key::setRssiStats(std::unique_ptr<RSSIStats> stats)
{
    Q_ASSERT(stats);
    m_rssiStats = std::move(stats);
    Q_EMIT rssiStatsChanged();
}

void Key::setRssi(int rssi)
{
    m_rssi = rssi;
    m_rssiStats->append(Statistic(clock().now(), double(rssi), Statistic::raw));
    Q_EMIT rssiChanged();
}

void Key::setInRange(bool inRange)
{
    const bool changed = m_inRange != inRange;
    m_inRange = inRange;
    if (inRange) {
        m_previouslyInRange = true;
        m_presenceRechecked = false;
    }
    if (changed) {
        Q_EMIT inRangeChanged();
        post(KeyDeviceKeys::keyRangeUpdated);
    }
}

void Key::applyKeyStatus(const KeyStatusUpdate& status)
{
    if (status.keyName != m_name) {
        m_name = status.keyName;
        Q_EMIT nameChanged();
        post(KeyDeviceKeys::keyDetailUpdated);
    }
    if (status.active == m_isFrozen) {
        m_isFrozen = !status.active;
        Q_EMIT isFrozenChanged();
        post(KeyDeviceKeys::keyRangeUpdated);
    }
}

void Key::outOfRange()
{
    const bool left = m_inRange || m_presenceRechecked;
    m_presenceRechecked = false;
    setInRange(false);
    if (left) {
        Q_EMIT departed();
    }
}

void Key::recheckPresence()
{
    if (m_inRange) {
        m_presenceRechecked = true;
    }
    setInRange(false);
}

void Key::radioLost()
{
    recheckPresence();
}

void Key::notifyKeyStatusUpdated()
{
    post(KeyDeviceKeys::keyRangeUpdated);
}

void Key::notifyKeyDetailUpdated()
{
    post(KeyDeviceKeys::keyDetailUpdated);
}

void Key::post(const QString& name)
{
    m_environment.notificationCenter->post(name, this);
}

Key::StoredFields Key::StoredFields::fromJson(const QJsonObject& object)
{
    std::optional<PeripheralId> peripheralId
        = json::optionalField<PeripheralId>(object, QStringLiteral("peripheralId"));
    QString name = json::field<QString>(object, QStringLiteral("name"));
    const bool isFrozen = json::field<bool>(object, QStringLiteral("isFrozen"));
    const auto firmwareVersion = json::field<FirmwareVersion>(object, QStringLiteral("firmwareVersion"));
    std::optional<QString> peripheralName = json::optionalField<QString>(object, QStringLiteral("peripheralName"));
    UserId userId = json::field<UserId>(object, QStringLiteral("userId"));
    EncryptionKey encryptionKey = json::field<EncryptionKey>(object, QStringLiteral("encryptionKey"));
    SerialNumber serialNumber = json::field<SerialNumber>(object, QStringLiteral("serialNumber"));
    return StoredFields { std::move(name), isFrozen, firmwareVersion, std::move(userId), std::move(encryptionKey),
        std::move(serialNumber), std::move(peripheralId), std::move(peripheralName),
        keyOptionalIgnoringErrors<DevicePlatformType>(object, QStringLiteral("deviceType")),
        keyOptionalIgnoringErrors<bool>(object, QStringLiteral("deviceUnlock")),
        keyOptionalIgnoringErrors<bool>(object, QStringLiteral("lockOnWalkAway")) };
}

QJsonObject Key::toJson() const
{
    // "deviceUnlock" and "lockOnWalkAway" are read for the migration only and never written back.
    QJsonObject object;
    json::put(object, QStringLiteral("type"), type());
    json::put(object, QStringLiteral("peripheralId"), m_peripheralId);
    json::put(object, QStringLiteral("name"), m_name);
    json::put(object, QStringLiteral("isFrozen"), m_isFrozen);
    json::put(object, QStringLiteral("firmwareVersion"), m_firmwareVersion);
    json::put(object, QStringLiteral("peripheralName"), m_peripheralName);
    json::put(object, QStringLiteral("userId"), m_userId);
    json::put(object, QStringLiteral("encryptionKey"), m_encryptionKey);
    json::put(object, QStringLiteral("serialNumber"), m_serialNumber);
    json::put(object, QStringLiteral("deviceType"), m_deviceType);
    return object;
}

} // namespace quillmar
