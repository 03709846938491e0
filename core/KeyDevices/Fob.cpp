#include "core/KeyDevices/Fob.h"

#include <cmath>

#include "base/QMLogger.h"
#include "core/Foundation/JsonCoding.h"
#include "core/KeyDevices/KeyDeviceKeys.h"
#include "core/Foundation/SingleCaseObject.h"

namespace quillmar {

namespace {

constexpr std::chrono::seconds FobDriftWindow { 300 };
const QString FobUnknownBattery = QStringLiteral("Unknonwn");

} // namespace

Fob::Fob(QString name, UserId userId, SerialNumber serialNumber, EncryptionKey encryptionKey, double dateOffset,
    FirmwareVersion firmwareVersion, std::optional<PeripheralId> peripheralId,
    std::shared_ptr<platform::BluetoothPeripheral> peripheral, KeyEnvironment environment)
    : Key(std::move(name), std::move(userId), serialNumber, std::move(encryptionKey), firmwareVersion,
        std::move(peripheralId), std::move(peripheral), DevicePlatformType::fob, std::move(environment))
    , m_uid(serialNumber.uid())
    , m_dateOffset(dateOffset)
    , m_clockDriftStats(makeClockDriftStats())
{
}

Fob::Fob(const FobFields& fobFields, const StoredFields& keyFields, KeyEnvironment environment)
    : Key(keyFields, std::move(environment))
    , m_uid(fobFields.uid)
    , m_txPower(fobFields.txPower)
    , m_dateOffset(fobFields.dateOffset)
    , m_state(fobFields.state)
    , m_clockDriftStats(makeClockDriftStats())
{
}

std::unique_ptr<KalmanFilteredStats> Fob::makeClockDriftStats() const
{
    return std::make_unique<KalmanFilteredStats>(
        FobDriftWindow, QStringList { Statistic::raw, Statistic::kalman }, 0.0, clock());
}

std::shared_ptr<Fob> Fob::fromJson(const QJsonObject& object, KeyEnvironment environment)
{
    const FobFields fobFields { json::field<FobUid>(object, QStringLiteral("uid")),
        json::field<double>(object, QStringLiteral("txPower")),
        json::field<double>(object, QStringLiteral("dateOffset")), [&object] {
            const auto it = object.constFind(QStringLiteral("state"));
            if (it == object.constEnd()) {
                throw DecodingError::keyNotFound({}, QStringLiteral("state"));
            }
            try {
                return caseFromSingleCaseObject<State>(it.value());
            } catch (const DecodingError& error) {
                throw error.prefixed(QStringLiteral("state"));
            }
        }() };
    const StoredFields keyFields = StoredFields::fromJson(object);
    std::optional<QDateTime> lastEmailSent = json::optionalField<QDateTime>(object, QStringLiteral("lastEmailSent"));
    std::shared_ptr<Fob> fob(new Fob(fobFields, keyFields, std::move(environment)));
    fob->m_lastEmailSent = std::move(lastEmailSent);
    return fob;
}

QJsonObject Fob::toJson() const
{
    QJsonObject object = Key::toJson();
    json::put(object, QStringLiteral("uid"), m_uid);
    json::put(object, QStringLiteral("txPower"), m_txPower);
    json::put(object, QStringLiteral("dateOffset"), m_dateOffset);
    object.insert(QStringLiteral("state"), singleCaseObject(m_state));
    json::put(object, QStringLiteral("lastEmailSent"), m_lastEmailSent);
    return object;
}

bool Fob::isAndroid() const
{
    return firmwareVersion().rawValue() == 100 || firmwareVersion().rawValue() == 200;
}

double Fob::clockTolerance() const
{
    return isAndroid() ? 60.0 : 5.0;
}

bool Fob::authenticated() const
{
    return m_state == State::normal && !isFrozen() && inRange() && clockTolerance() >= m_clockDrift;
}

void Fob::setState(State state)
{
    if (m_state != state) {
        m_state = state;
        Q_EMIT stateChanged();
    }
}

void Fob::setBatteryStatus(std::optional<BatteryStatus> status)
{
    m_batteryStatus = status;
    Q_EMIT batteryStatusChanged();
}

void Fob::setClockDrift(double drift)
{
    m_clockDrift = drift;
    m_clockDriftStats->append(Statistic(clock().now(), drift, Statistic::raw));
}

QString Fob::statusLabel() const
{
    if (isFrozen()) {
        return QStringLiteral("Frozen");
    }
    if (m_state != State::normal) {
        return enumText(m_state);
    }
    if (!previouslyInRange()) {
        return QStringLiteral("Searching");
    }
    return inRange() ? QStringLiteral("In Range") : QStringLiteral("Out of Range");
}

LabelColor Fob::statusLabelColor() const
{
    return m_state == State::normal && inRange() ? LabelColor::primary : LabelColor::secondary;
}

QString Fob::batteryLevelLabel() const
{
    return m_batteryStatus ? m_batteryStatus->description() : FobUnknownBattery;
}

QString Fob::description() const
{
    const QString peripheral = peripheralId() ? peripheralId()->uuidString().left(8) : QString();
    return name() + QStringLiteral(" (") + statusLabel() + QStringLiteral("): ")
        + serialNumber().last4DigitSerialNumber() + QStringLiteral(" / ") + peripheral + QStringLiteral(", ")
        + QString::number(rssi()) + QStringLiteral("dbm, ") + batteryLevelLabel() + QStringLiteral(", Date diff: ")
        + QString::asprintf("%.3f", m_clockDrift) + QStringLiteral("s");
}

bool Fob::handleAdvertisement(const ManufacturerData& advertisement, int rssi)
{
    switch (advertisement.mode) {
    case KeyMode::unknown:
    case KeyMode::unpaired:
        setInRange(false);
        setState(State::factoryReset);
        return true;
    case KeyMode::firstTimePair:
    case KeyMode::additionalPair:
        setInRange(false);
        return true;
    case KeyMode::unlocking:
        break;
    }
    const std::optional<DecryptedManufacturerData> record = advertisement.decrypt(encryptionKey());
    if (!record) {
        setInRange(false);
        QMLogger::fobCentral().error(u"Failed to decrypt manufacturer data: %s", { description() });
        return true;
    }
    // A wrong key still opens the block, into noise; only the serial tells.
    if (!(record->serialNumber == serialNumber())) {
        setInRange(false);
        QMLogger::fobCentral().error(u"Serial number does not match: %s", { description() });
        return true;
    }
    return updateFob(*record, rssi);
}

bool Fob::updateFob(const DecryptedManufacturerData& record, int rssi)
{
    const double difference = double(record.timestamp.msecsTo(clock().now())) / 1000.0;
    const double drift = std::abs(m_dateOffset - difference);
    // Only a clock that moved on proves a fresh advertisement; one that did not may be a recording
    // played back, and it never feeds the drift filter, so a recording cannot push the fob into needing
    // repair. An older one is dropped whole. One of the very second of the newest accepted is a repeat
    // (a fob advertises several times a second): it keeps a normal fob present only while the fob
    // could still be in that second, so the newest advertisement played back later proves nothing.
    if (m_lastAcceptedTimestamp && record.timestamp <= *m_lastAcceptedTimestamp) {
        const qint64 sinceAccepted = m_lastAcceptedAt.msecsTo(clock().now());
        const bool repeat = record.timestamp == *m_lastAcceptedTimestamp && sinceAccepted >= 0
            && sinceAccepted <= std::chrono::milliseconds(RepeatWindow).count();
        if (!repeat || m_state != State::normal || drift > clockTolerance()) {
            return false;
        }
        setRssi(rssi);
        setInRange(true);
        return true;
    }
    m_lastAcceptedTimestamp = record.timestamp;
    m_lastAcceptedAt = clock().now();
    // A fob that unlocks with our key and serial has been paired again since it was reset.
    if (m_state == State::factoryReset) {
        setState(State::normal);
    }
    setRssi(rssi);
    setBatteryStatus(record.batteryStatus);
    setClockDrift(drift);
    const double filteredDrift = m_clockDriftStats->kalmanFilteredValue();
    if (filteredDrift > clockTolerance()) {
        QMLogger::fobCentral().error(u"Fob clock drift exceeds tolerance: %f", { filteredDrift });
        setInRange(false);
        setState(State::needsRepair);
        return true;
    }
    setInRange(m_state == State::normal);
    return true;
}

void Fob::setClockDriftStats(std::unique_ptr<KalmanFilteredStats> stats)
{
    Q_ASSERT(stats);
    m_clockDriftStats = std::move(stats);
    Q_EMIT clockDriftStatsChanged();
}

void Fob::completeRepair(double dateOffset)
{
    m_dateOffset = dateOffset;
    setClockDriftStats(makeClockDriftStats());
    // The repaired clock may now be behind the dates of earlier advertisements.
    m_lastAcceptedTimestamp.reset();
    m_lastAcceptedAt = {};
    setState(State::normal);
    post(KeyDeviceKeys::keyRangeUpdated);
}

void Fob::applyKeyStatus(const KeyStatusUpdate& status)
{
    if (!status.firmwareVersion.isEmpty()) {
        bool ok = false;
        const uint version = status.firmwareVersion.toUInt(&ok, 10);
        if (ok && version <= 0xFFFF && version != firmwareVersion().rawValue()) {
            setFirmwareVersion(FirmwareVersion(quint16(version)));
        }
    }
    if (std::isnan(status.txPower) || status.txPower != m_txPower) {
        m_txPower = status.txPower;
    }
    Key::applyKeyStatus(status);
}

} // namespace quillmar
