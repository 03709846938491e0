#pragma once

#include <memory>

#include <QJsonObject>
#include <QObject>
#include <QString>

#include "base/EnumTable.h"
#include "core/KeyDevices/BluetoothIdentifiers.h"
#include "core/KeyDevices/KeyLockId.h"
#include "core/KeyDevices/LabelColor.h"
#include "core/KeyDevices/Lockable.h"
#include "platform/Bluetooth/BluetoothCentral.h"

namespace quillmar {

// A computer that one of the user's phone keys opens, as its pairing recorded it. The user keeps it
// with the account; its connection (`state`, `central`) lives only in memory. Equal by id.
class Lock : public QObject, public Lockable {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setIsEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(quillmar::Lock::AuthState state READ state WRITE setState NOTIFY stateChanged)

public:
    enum class AuthState { notAuthenticated, verifying, failure, authenticated };
    Q_ENUM(AuthState)

    // Enabled and not authenticated.
    Lock(CentralId centralId, LockId lockId, QString name, SerialNumber serialNumber,
        std::shared_ptr<platform::BluetoothCentral> central = {});

    const LockId& id() const { return m_id; }
    std::optional<LockId> lockId() const override { return m_id; }
    const CentralId& centralId() const { return m_centralId; }
    SerialNumber serialNumber() const override { return m_serialNumber; }
    KeyLockId keyLockId() const { return KeyLockId::make(m_id, m_serialNumber); }

    QString name() const override { return m_name; }
    void setName(const QString& name);
    bool isEnabled() const { return m_isEnabled; }
    void setIsEnabled(bool isEnabled);
    AuthState state() const { return m_state; }
    void setState(AuthState state);
    const std::shared_ptr<platform::BluetoothCentral>& central() const { return m_central; }
    void setCentral(std::shared_ptr<platform::BluetoothCentral> central);

    // Authenticated over a central that is there.
    virtual bool isConnected() const;
    // "Disabled", "Connected" or the state's text.
    QString statusLabel() const override;
    // "lock.slash", "lock.open" or "lock".
    QString iconName() const;
    LabelColor statusLabelColor() const;

    // All five keys are required; extra keys are ignored. Throws DecodingError.
    static std::shared_ptr<Lock> fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    friend bool operator==(const Lock& a, const Lock& b) { return a.m_id == b.m_id; }

Q_SIGNALS:
    void nameChanged();
    void isEnabledChanged();
    void stateChanged();
    void centralChanged();

private:
    LockId m_id;
    CentralId m_centralId;
    SerialNumber m_serialNumber;
    QString m_name;
    bool m_isEnabled = true;
    AuthState m_state = AuthState::notAuthenticated;
    std::shared_ptr<platform::BluetoothCentral> m_central;
};

inline size_t qHash(const Lock& lock, size_t seed = 0) noexcept
{
    return qHash(lock.id(), seed);
}

template <>
inline constexpr auto enumTable<Lock::AuthState> = makeEnumTable<Lock::AuthState, int>(u"AuthState",
    { { Lock::AuthState::notAuthenticated, 0, u"Not Connected" }, { Lock::AuthState::verifying, 1, u"Connecting" },
        { Lock::AuthState::failure, 2, u"Failure" }, { Lock::AuthState::authenticated, 3, u"Connected" } });

} // namespace quillmar
