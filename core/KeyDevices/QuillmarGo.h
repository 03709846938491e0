#pragma once

#include <optional>

#include "core/KeyDevices/Key.h"

namespace quillmar {

// A phone running the companion application, used as a key. It keeps a Bluetooth connection with
// this computer; the key-authentication managers record its state and readings here, and each
// signal-strength reading decides whether it is present: by the filtered signal, or, once the user
// calibrated its range, by the raw reading against the reference and the range offset.
class QuillmarGo : public Key {
    Q_OBJECT
    Q_PROPERTY(quillmar::QuillmarGo::State state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setIsEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(double roundtripTime READ roundtripTime WRITE setRoundtripTime NOTIFY roundtripTimeChanged)
    Q_PROPERTY(bool isScanning READ isScanning WRITE setIsScanning NOTIFY isScanningChanged)

public:
    enum class State { disconnected, verifyingKey, connected, failedToConnect };
    Q_ENUM(State)

    // The in-range limit of the filtered signal, in dBm.
    static constexpr double lowRSSIThreashold = -80;
    static constexpr quint16 quillmarGoFirmwareVersion = 200;

    QuillmarGo(QString name, UserId userId, std::optional<DevicePlatformType> deviceType, SerialNumber serialNumber,
        EncryptionKey encryptionKey, PeripheralId peripheralId,
        std::shared_ptr<platform::BluetoothPeripheral> peripheral = {}, KeyEnvironment environment = {});

    // The stored form; throws DecodingError without a boolean "isEnabled" or a valid key field.
    static std::shared_ptr<QuillmarGo> fromJson(const QJsonObject& object, KeyEnvironment environment = {});
    QJsonObject toJson() const override;

    KeyType type() const override { return KeyType::quillmarGo; }
    bool authenticated() const override;

    State state() const { return m_state; }
    // Each of these two posts "keyRangeUpdated" when the value changes, and nothing otherwise. A phone
    // that stops being connected is awaited (`awaited`) until it is connected again or its central
    // confirms that it left: a link may end with the radio, which is no departure.
    void setState(State state);
    bool isEnabled() const { return m_isEnabled; }
    void setIsEnabled(bool isEnabled);
    double roundtripTime() const { return m_roundtripTime; }
    // Also adds the time to `roundtripStats`.
    void setRoundtripTime(double milliseconds);
    KalmanFilteredStats& roundtripStats() const { return *m_roundtripStats; }
    // Replaces the roundtrip history (announced: views showing the old one rebind).
    void setRoundtripStats(std::unique_ptr<KalmanFilteredStats> stats);
    bool isScanning() const { return m_isScanning; }
    void setIsScanning(bool isScanning);
    const std::optional<double>& referenceRSSI() const { return m_referenceRSSI; }
    // A reference restarts the signal statistics at it; absence changes nothing else. A reference that
    // is not a finite number is refused (logged), and the key keeps the one it had.
    void setReferenceRSSI(std::optional<double> reference);
    const std::optional<double>& customKeyRange() const { return m_customKeyRange; }
    void setCustomKeyRange(std::optional<double> range);
    // The range slider's value: the custom range, 0 without one.
    double customKeyRangeBinding() const { return m_customKeyRange.value_or(0); }
    void setCustomKeyRangeBinding(double range) { setCustomKeyRange(range); }

    // Disconnected, but the phone did not leave: its link went with the radio.
    void radioLost() override;
    // Connected until it stopped being, and not confirmed gone since; or connected and rechecked, and
    // not read in range since.
    bool awaited() const override;
    // Its central found the phone gone: its link ended while the radio stayed on, and it did not come
    // back. An awaited phone has left (`departed`); any other changes nothing.
    void confirmDeparture();

    virtual bool isConnected() const;
    QString statusLabel() const override;
    LabelColor statusLabelColor() const override;
    QString description() const override;

    // One signal-strength reading of the connected phone, in dBm.
    void updateRSSI(int rssi);

Q_SIGNALS:
    void stateChanged();
    void isEnabledChanged();
    void roundtripTimeChanged();
    void roundtripStatsChanged();
    void isScanningChanged();
    void customKeyRangeChanged();
    void referenceRSSIChanged();

private:
    QuillmarGo(bool isEnabled, const StoredFields& keyFields, KeyEnvironment environment);

    double keyRangeOffset() const;

    State m_state = State::disconnected;
    // It stopped being connected, and has been neither connected again nor confirmed gone since.
    bool m_connectionAwaited = false;
    bool m_isEnabled = true;
    double m_roundtripTime = 0;
    std::unique_ptr<KalmanFilteredStats> m_roundtripStats;
    bool m_isScanning = false;
    std::optional<double> m_referenceRSSI;
    std::optional<double> m_customKeyRange;
};

template <>
inline constexpr auto enumTable<QuillmarGo::State> = makeEnumTable<QuillmarGo::State, QStringView>(u"State",
    { { QuillmarGo::State::disconnected, u"disconnected", u"Disconnected" },
        { QuillmarGo::State::verifyingKey, u"verifyingKey", u"Connecting..." },
        { QuillmarGo::State::connected, u"connected", u"Connected" },
        { QuillmarGo::State::failedToConnect, u"failedToConnect", u"Failure" } });

} // namespace quillmar
