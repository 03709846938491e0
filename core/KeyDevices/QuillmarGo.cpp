#include "core/KeyDevices/QuillmarGo.h"

#include <cmath>

#include "base/QMLogger.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/JsonCoding.h"
#include "core/KeyDevices/KeyDeviceKeys.h"

namespace quillmar {

namespace {

constexpr std::chrono::seconds PhoneKeyStatsWindow { 300 };

std::unique_ptr<KalmanFilteredStats> phoneKeyRoundtripStats(Clock& clock)
{
    return std::make_unique<KalmanFilteredStats>(PhoneKeyStatsWindow, QStringList { Statistic::raw }, 0.0, clock);
}

std::optional<double> phoneKeyOptionalNumber(const QJsonObject& object, const QString& key)
{
    try {
        return json::optionalField<double>(object, key);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

} // namespace

QuillmarGo::QuillmarGo(QString name, UserId userId, std::optional<DevicePlatformType> deviceType,
    SerialNumber serialNumber, EncryptionKey encryptionKey, PeripheralId peripheralId,
    std::shared_ptr<platform::BluetoothPeripheral> peripheral, KeyEnvironment environment)
    : Key(std::move(name), std::move(userId), std::move(serialNumber), std::move(encryptionKey),
        FirmwareVersion(quillmarGoFirmwareVersion), std::move(peripheralId), std::move(peripheral), deviceType,
        std::move(environment))
    , m_roundtripStats(phoneKeyRoundtripStats(clock()))
{
}

QuillmarGo::QuillmarGo(bool isEnabled, const StoredFields& keyFields, KeyEnvironment environment)
    : Key(keyFields, std::move(environment))
    , m_isEnabled(isEnabled)
    , m_roundtripStats(phoneKeyRoundtripStats(clock()))
{
}

std::shared_ptr<QuillmarGo> QuillmarGo::fromJson(const QJsonObject& object, KeyEnvironment environment)
{
    const bool isEnabled = json::field<bool>(object, QStringLiteral("isEnabled"));
    const StoredFields keyFields = StoredFields::fromJson(object);
    std::shared_ptr<QuillmarGo> key(new QuillmarGo(isEnabled, keyFields, std::move(environment)));
    key->m_customKeyRange = phoneKeyOptionalNumber(object, QStringLiteral("customKeyRange"));
    key->setReferenceRSSI(phoneKeyOptionalNumber(object, QStringLiteral("referenceRSSI")));
    return key;
}

QJsonObject QuillmarGo::toJson() const
{
    QJsonObject object = Key::toJson();
    json::put(object, QStringLiteral("isEnabled"), m_isEnabled);
    json::put(object, QStringLiteral("referenceRSSI"), m_referenceRSSI);
    json::put(object, QStringLiteral("customKeyRange"), m_customKeyRange);
    return object;
}

bool QuillmarGo::authenticated() const
{
    return m_state == State::connected && !isFrozen() && m_isEnabled && inRange() && peripheral() != nullptr;
}

void QuillmarGo::setState(State state)
{
    if (m_state == state) {
        return;
    }
    if (state == State::connected) {
        m_connectionAwaited = false;
    } else if (m_state == State::connected) {
        m_connectionAwaited = true;
    }
    m_state = state;
    Q_EMIT stateChanged();
    post(KeyDeviceKeys::keyRangeUpdated);
}

void QuillmarGo::radioLost()
{
    setState(State::disconnected);
}

bool QuillmarGo::awaited() const
{
    return m_connectionAwaited || (m_state == State::connected && Key::awaited());
}

void QuillmarGo::confirmDeparture()
{
    if (!m_connectionAwaited) {
        return;
    }
    m_connectionAwaited = false;
    Q_EMIT departed();
}

void QuillmarGo::setIsEnabled(bool isEnabled)
{
    if (m_isEnabled == isEnabled) {
        return;
    }
    m_isEnabled = isEnabled;
    Q_EMIT isEnabledChanged();
    post(KeyDeviceKeys::keyRangeUpdated);
}

void QuillmarGo::setRoundtripTime(double milliseconds)
{
    m_roundtripTime = milliseconds;
    m_roundtripStats->append(Statistic(clock().now(), milliseconds, Statistic::raw));
    Q_EMIT roundtripTimeChanged();
}

void QuillmarGo::setRoundtripStats(std::unique_ptr<KalmanFilteredStats> stats)
{
    Q_ASSERT(stats);
    m_roundtripStats = std::move(stats);
    Q_EMIT roundtripStatsChanged();
}

void QuillmarGo::setIsScanning(bool isScanning)
{
    m_isScanning = isScanning;
    Q_EMIT isScanningChanged();
}

void QuillmarGo::setReferenceRSSI(std::optional<double> reference)
{
    // A reference that is not a number (the mean of no samples) would keep the phone out of range for
    // good, and an infinite one in or out for good: the key keeps the reference it had.
    if (reference && !std::isfinite(*reference)) {
        QMLogger::keyAuth().error(u"Ignoring a reference RSSI that is not a finite number for %s", { name() });
        return;
    }
    m_referenceRSSI = reference;
    if (reference) {
        setRssiStats(makeRssiStats(*reference, clock()));
    }
    Q_EMIT referenceRSSIChanged();
}

void QuillmarGo::setCustomKeyRange(std::optional<double> range)
{
    m_customKeyRange = range;
    Q_EMIT customKeyRangeChanged();
}

bool QuillmarGo::isConnected() const
{
    return m_state == State::connected && peripheral()
        && peripheral()->state() == platform::BluetoothPeripheral::LinkState::connected;
}

QString QuillmarGo::statusLabel() const
{
    if (isFrozen()) {
        return QStringLiteral("Frozen");
    }
    if (!m_isEnabled) {
        return QStringLiteral("Disabled");
    }
    if (isConnected()) {
        return inRange() ? QStringLiteral("Connected") : QStringLiteral("Out of Range");
    }
    if (m_state == State::connected) {
        if (!peripheral()) {
            return QStringLiteral("No Peripheral");
        }
        return QStringLiteral("Peripheral ") + enumText(peripheral()->state());
    }
    return enumText(m_state);
}

LabelColor QuillmarGo::statusLabelColor() const
{
    return isConnected() && m_isEnabled && inRange() ? LabelColor::primary : LabelColor::secondary;
}

QString QuillmarGo::description() const
{
    const QString peripheral = peripheralId() ? peripheralId()->uuidString().left(8) : QString();
    return name() + QStringLiteral(" (") + statusLabel() + QStringLiteral("): ") + serialNumber().text()
        + QStringLiteral(" - ") + peripheral + QStringLiteral(", RSSI: ") + QString::number(rssi());
}

double QuillmarGo::keyRangeOffset() const
{
    if (m_customKeyRange) {
        return *m_customKeyRange;
    }
    if (environment().keyRangeOffset) {
        return environment().keyRangeOffset();
    }
    return AppSettings::RSSIThreshold(AppSettings::KeyRange::near);
}

void QuillmarGo::updateRSSI(int rssi)
{
    setRssi(rssi);
    bool present = false;
    if (!m_referenceRSSI || authenticated()) {
        present = rssiStats().kalmanFilteredValue() > lowRSSIThreashold;
    } else {
        present = double(rssi) > *m_referenceRSSI + keyRangeOffset();
    }
    if (present == inRange()) {
        return;
    }
    setInRange(present);
    // The key's name and serial number are private; its state, link and signal are not.
    const QString peripheral = peripheralId() ? peripheralId()->uuidString().left(8) : QString();
    QMLogger::keyAuth().info(u"%s (%{public}s, %{public}s, RSSI %ld) is %{public}s",
        { name(), statusLabel(), peripheral, qint64(rssi),
            present ? QStringLiteral("in range") : QStringLiteral("out of range") });
}

} // namespace quillmar
