#pragma once

#include <memory>
#include <optional>

#include <QJsonObject>
#include <QObject>
#include <QString>

#include "base/EnumTable.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/KeyDevices/BluetoothIdentifiers.h"
#include "core/KeyDevices/DevicePlatformType.h"
#include "core/KeyDevices/KeyEnvironment.h"
#include "core/KeyDevices/KeyLockId.h"
#include "core/KeyDevices/KeyStatusUpdate.h"
#include "core/KeyDevices/LabelColor.h"
#include "core/KeyDevices/Lockable.h"
#include "core/KeyDevices/ManufacturerData.h"
#include "core/KeyDevices/Stats.h"
#include "platform/Bluetooth/BluetoothPeripheral.h"

namespace quillmar {

// A device the user paired with the account: a fob (`Fob`) or a phone (`QuillmarGo`). It carries the
// key's identity, what the radio last learned of it, and whether it counts as present (`inRange`).
// Changes of presence post "keyRangeUpdated" and changes of name "keyDetailUpdated", with the key as
// the object. Used on the main thread; equal when the serial numbers are.
class Key : public QObject, public Lockable {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool isFrozen READ isFrozen WRITE setIsFrozen NOTIFY isFrozenChanged)
    Q_PROPERTY(int rssi READ rssi NOTIFY rssiChanged)
    Q_PROPERTY(bool inRange READ inRange NOTIFY inRangeChanged)

public:
    // The "type" of a stored key, which chooses its class.
    enum class KeyType { fob, quillmarGo };
    Q_ENUM(KeyType)

    static constexpr int InitialRSSI = -127;

    ~Key() override;

    virtual KeyType type() const = 0;
    virtual bool authenticated() const = 0;

    // This computer's lock id, and the key-lock id built from it; nothing while it cannot be read.
    std::optional<LockId> lockId() const override;
    std::optional<KeyLockId> keyLockId() const;

    const std::shared_ptr<platform::BluetoothPeripheral>& peripheral() const { return m_peripheral; }
    // A present peripheral also gives its id; the name follows the peripheral either way.
    void setPeripheral(std::shared_ptr<platform::BluetoothPeripheral> peripheral);
    const std::optional<PeripheralId>& peripheralId() const { return m_peripheralId; }
    void setPeripheralId(std::optional<PeripheralId> peripheralId) { m_peripheralId = std::move(peripheralId); }
    const std::optional<QString>& peripheralName() const { return m_peripheralName; }
    void setPeripheralName(std::optional<QString> name) { m_peripheralName = std::move(name); }

    SerialNumber serialNumber() const override { return m_serialNumber; }
    const std::optional<DevicePlatformType>& deviceType() const { return m_deviceType; }
    const EncryptionKey& encryptionKey() const { return m_encryptionKey; }
    const UserId& userId() const { return m_userId; }
    FirmwareVersion firmwareVersion() const { return m_firmwareVersion; }
    void setFirmwareVersion(FirmwareVersion version) { m_firmwareVersion = version; }
    // "fob", "android", or "iphone" (also for an unknown platform).
    virtual QString deviceTypeName() const;

    QString name() const override { return m_name; }
    // Posts "keyDetailUpdated" on every assignment, changed or not.
    void setName(const QString& name);
    bool isFrozen() const { return m_isFrozen; }
    // Posts "keyRangeUpdated" on every assignment, changed or not.
    void setIsFrozen(bool isFrozen);

    int rssi() const { return m_rssi; }
    RSSIStats& rssiStats() const { return *m_rssiStats; }
    void setRssiStats(std::unique_ptr<RSSIStats> stats);
    bool previouslyInRange() const { return m_previouslyInRange; }
    bool inRange() const { return m_inRange; }

    // Per-key choices of older stored records, for the migration: read, never written to the record,
    // whatever is set here.
    const std::optional<bool>& deviceUnlock() const { return m_deviceUnlock; }
    void setDeviceUnlock(std::optional<bool> choice) { m_deviceUnlock = choice; }
    const std::optional<bool>& lockOnWalkAway() const { return m_lockOnWalkAway; }
    void setLockOnWalkAway(std::optional<bool> choice) { m_lockOnWalkAway = choice; }

    // The web service's view of the key (any record with `keyName`, `active`, `txPower` and
    // `firmwareVersion`): takes its name and frozen state, each announced once when it changes.
    template <typename Status> void updateKey(const Status& status)
    {
        applyKeyStatus(KeyStatusUpdate { status.keyName, status.active, status.txPower, status.firmwareVersion });
    }
    virtual void applyKeyStatus(const KeyStatusUpdate& status);

    QString statusLabel() const override { return {}; }
    virtual LabelColor statusLabelColor() const { return LabelColor::primary; }
    // One line about the key for the logs.
    virtual QString description() const { return {}; }

    // Not present; announced only when it was. The key has left (`departed`) when it was present, or
    // had not been heard again since a recheck took it out.
    void outOfRange();
    // Not present until the radio hears the key again, announced as by outOfRange(); the key is only
    // asked to show itself again, which is no departure.
    void recheckPresence();
    // The radio went down or was restarted (adapter off, BlueZ gone or replaced): the key is no longer
    // heard, but it may never have moved, so this is no departure either. A fob is awaited as after a
    // recheck; a phone's link ends without counting as its leaving.
    virtual void radioLost();
    // Out of sight without having left: it was present when a recheck or the radio lost sight of it,
    // and it has neither been heard again nor been seen to leave since. A lock by hand holds such a
    // key as it holds a present one, or its first word after an outage would open the vault.
    virtual bool awaited() const { return m_presenceRechecked; }
    void notifyKeyStatusUpdated();
    void notifyKeyDetailUpdated();

    virtual QJsonObject toJson() const;

    const KeyEnvironment& environment() const { return m_environment; }
    // A key made outside its user's store (a new pairing) learns this computer's lock id and the chosen
    // key range from the user it joins; what it already has stays.
    void adoptEnvironment(const KeyEnvironment& environment);

    friend bool operator==(const Key& a, const Key& b) { return a.m_serialNumber == b.m_serialNumber; }

Q_SIGNALS:
    void nameChanged();
    void isFrozenChanged();
    void rssiChanged();
    void rssiStatsChanged();
    void inRangeChanged();
    void peripheralChanged();
    // The key left: a fob by its out-of-range timeout, a phone when its central found it gone after
    // its link ended (`QuillmarGo::confirmDeparture`); never by a recheck or by the radio going down.
    void departed();

protected:
    Key(QString name, UserId userId, SerialNumber serialNumber, EncryptionKey encryptionKey,
        FirmwareVersion firmwareVersion, std::optional<PeripheralId> peripheralId,
        std::shared_ptr<platform::BluetoothPeripheral> peripheral, std::optional<DevicePlatformType> deviceType,
        KeyEnvironment environment);

    // The stored fields of a key; throws DecodingError for a missing or malformed required one.
    struct StoredFields {
        QString name;
        bool isFrozen;
        FirmwareVersion firmwareVersion;
        UserId userId;
        EncryptionKey encryptionKey;
        SerialNumber serialNumber;
        std::optional<PeripheralId> peripheralId;
        std::optional<QString> peripheralName;
        std::optional<DevicePlatformType> deviceType;
        std::optional<bool> deviceUnlock;
        std::optional<bool> lockOnWalkAway;

        static StoredFields fromJson(const QJsonObject& object);
    };
    Key(const StoredFields& fields, KeyEnvironment environment);

    Clock& clock() const { return *m_environment.clock; }
    void post(const QString& name);
    void setRssi(int rssi);
    // Announced only when the value changes.
    void setInRange(bool inRange);
    static std::unique_ptr<RSSIStats> makeRssiStats(double initialValue, Clock& clock);

private:
    KeyEnvironment m_environment;
    std::shared_ptr<platform::BluetoothPeripheral> m_peripheral;
    std::optional<PeripheralId> m_peripheralId;
    std::optional<QString> m_peripheralName;
    SerialNumber m_serialNumber;
    std::optional<DevicePlatformType> m_deviceType;
    EncryptionKey m_encryptionKey;
    UserId m_userId;
    FirmwareVersion m_firmwareVersion;
    QString m_name;
    bool m_isFrozen = false;
    int m_rssi = InitialRSSI;
    std::unique_ptr<RSSIStats> m_rssiStats;
    bool m_previouslyInRange = false;
    bool m_inRange = false;
    // Out of range by a recheck, and not heard since.
    bool m_presenceRechecked = false;
    std::optional<bool> m_deviceUnlock;
    std::optional<bool> m_lockOnWalkAway;
};

inline size_t qHash(const Key& key, size_t seed = 0) noexcept
{
    return qHash(key.serialNumber(), seed);
}

template <>
inline constexpr auto enumTable<Key::KeyType> = makeEnumTable<Key::KeyType, QStringView>(
    u"KeyType", { { Key::KeyType::fob, u"fob", u"Fob" }, { Key::KeyType::quillmarGo, u"quillmarGo", u"Quillmar Go" } });

} // namespace quillmar
