#pragma once

#include <chrono>
#include <optional>

#include <QDateTime>

#include "core/KeyDevices/Key.h"

namespace quillmar {

// A Bluetooth key fob, or an Android phone that advertises like one. It never connects to prove
// itself: each advertisement that opens with its key, names its serial and carries a clock close
// enough to the expected one makes it present; a clock that drifted too far makes it need repair.
class Fob : public Key {
    Q_OBJECT
    Q_PROPERTY(quillmar::Fob::State state READ state WRITE setState NOTIFY stateChanged)

public:
    enum class State { normal, needsRepair, factoryReset };
    Q_ENUM(State)

    static constexpr double DefaultTxPower = 15;
    // How long a repeat of the newest clock still shows the fob present: a fob advertises several
    // times within each second of its clock, and a scan may hear the last of them a little late.
    static constexpr std::chrono::seconds RepeatWindow { 2 };

    Fob(QString name, UserId userId, SerialNumber serialNumber, EncryptionKey encryptionKey, double dateOffset,
        FirmwareVersion firmwareVersion, std::optional<PeripheralId> peripheralId = std::nullopt,
        std::shared_ptr<platform::BluetoothPeripheral> peripheral = {}, KeyEnvironment environment = {});

    // The stored form; throws DecodingError when "uid", "txPower", "dateOffset", "state" or a key
    // field is missing or malformed.
    static std::shared_ptr<Fob> fromJson(const QJsonObject& object, KeyEnvironment environment = {});
    QJsonObject toJson() const override;

    KeyType type() const override { return KeyType::fob; }
    QString deviceTypeName() const override { return QStringLiteral("fob"); }
    bool authenticated() const override;

    FobUid uid() const { return m_uid; }
    bool isAndroid() const;
    // Seconds of clock drift the fob may show: 60 for Android firmware, 5 otherwise.
    double clockTolerance() const;
    double txPower() const { return m_txPower; }
    void setTxPower(double txPower) { m_txPower = txPower; }
    // Expected: this computer's clock minus the fob's, in seconds.
    double dateOffset() const { return m_dateOffset; }
    State state() const { return m_state; }
    void setState(State state);
    const std::optional<BatteryStatus>& batteryStatus() const { return m_batteryStatus; }
    void setBatteryStatus(std::optional<BatteryStatus> status);
    const std::optional<QDateTime>& lastEmailSent() const { return m_lastEmailSent; }
    void setLastEmailSent(std::optional<QDateTime> date) { m_lastEmailSent = std::move(date); }
    double clockDrift() const { return m_clockDrift; }
    // Also adds the drift to `clockDriftStats`.
    void setClockDrift(double drift);
    KalmanFilteredStats& clockDriftStats() const { return *m_clockDriftStats; }
    // Replaces the drift history (announced: views showing the old one rebind).
    void setClockDriftStats(std::unique_ptr<KalmanFilteredStats> stats);

    QString statusLabel() const override;
    LabelColor statusLabelColor() const override;
    QString batteryLevelLabel() const;
    QString description() const override;

    // One advertisement of this fob, as the fob central parsed it, with its signal strength. False
    // when it was dropped as what a recording played back would be: it then tells nothing of the fob,
    // not even that it is still about.
    bool handleAdvertisement(const ManufacturerData& advertisement, int rssi);
    // Applies an advertisement that opened with this fob's key and names its serial. Only one whose
    // clock is newer than the newest accepted is measured for drift. One of an older clock is dropped,
    // and so is a repeat of the newest clock heard more than `RepeatWindow` after that clock was
    // first accepted (false).
    bool updateFob(const DecryptedManufacturerData& record, int rssi);
    // After a date and time update measured the fob's clock anew: the new offset, a fresh drift
    // history and the normal state. The fob becomes present with its next advertisement.
    void completeRepair(double dateOffset);

    void applyKeyStatus(const KeyStatusUpdate& status) override;

Q_SIGNALS:
    void stateChanged();
    void batteryStatusChanged();
    void clockDriftStatsChanged();

private:
    struct FobFields {
        FobUid uid;
        double txPower;
        double dateOffset;
        State state;
    };
    Fob(const FobFields& fobFields, const StoredFields& keyFields, KeyEnvironment environment);

    std::unique_ptr<KalmanFilteredStats> makeClockDriftStats() const;

    FobUid m_uid;
    double m_txPower = DefaultTxPower;
    double m_dateOffset = 0;
    State m_state = State::normal;
    std::optional<BatteryStatus> m_batteryStatus;
    std::optional<QDateTime> m_lastEmailSent;
    double m_clockDrift = 0;
    std::unique_ptr<KalmanFilteredStats> m_clockDriftStats;
    // The fob's clock in the newest advertisement accepted since the last repair; one that is not newer
    // may be a replay: it never feeds the drift filter, and an older one or a late repeat proves no presence.
    std::optional<QDateTime> m_lastAcceptedTimestamp;
    // Our clock when that fob clock was first accepted.
    QDateTime m_lastAcceptedAt;
};

template <>
inline constexpr auto enumTable<Fob::State> = makeEnumTable<Fob::State, QStringView>(u"State",
    { { Fob::State::normal, u"normal", u"Normal" }, { Fob::State::needsRepair, u"needsRepair", u"Needs Repair" },
        { Fob::State::factoryReset, u"factoryReset", u"Factory Reset" } });

} // namespace quillmar
