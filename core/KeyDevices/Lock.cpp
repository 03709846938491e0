#include "core/KeyDevices/Lock.h"

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

Lock::Lock(CentralId centralId, LockId lockId, QString name, SerialNumber serialNumber,
    std::shared_ptr<platform::BluetoothCentral> central)
    : m_id(std::move(lockId))
    , m_centralId(std::move(centralId))
    , m_serialNumber(std::move(serialNumber))
    , m_name(std::move(name))
    , m_central(std::move(central))
{
}

void Lock::setName(const QString& name)
{
    m_name = name;
    Q_EMIT nameChanged();
}

void Lock::setIsEnabled(bool isEnabled)
{
    m_isEnabled = isEnabled;
    Q_EMIT isEnabledChanged();
}

void Lock::setState(AuthState state)
{
    m_state = state;
    Q_EMIT stateChanged();
}

void Lock::setCentral(std::shared_ptr<platform::BluetoothCentral> central)
{
    m_central = std::move(central);
    Q_EMIT centralChanged();
}

bool Lock::isConnected() const
{
    return m_state == AuthState::authenticated && m_central != nullptr;
}

QString Lock::statusLabel() const
{
    if (!m_isEnabled) {
        return QStringLiteral("Disabled");
    }
    if (isConnected()) {
        return QStringLiteral("Connected");
    }
    return enumText(m_state);
}

QString Lock::iconName() const
{
    if (!m_isEnabled) {
        return QStringLiteral("lock.slash");
    }
    return isConnected() ? QStringLiteral("lock.open") : QStringLiteral("lock");
}

LabelColor Lock::statusLabelColor() const
{
    return isConnected() && m_isEnabled ? LabelColor::primary : LabelColor::secondary;
}

std::shared_ptr<Lock> Lock::fromJson(const QJsonObject& object)
{
    auto lock = std::make_shared<Lock>(json::field<CentralId>(object, QStringLiteral("centralId")),
        json::field<LockId>(object, QStringLiteral("lockId")), json::field<QString>(object, QStringLiteral("name")),
        json::field<SerialNumber>(object, QStringLiteral("serialNumber")));
    lock->m_isEnabled = json::field<bool>(object, QStringLiteral("isEnabled"));
    return lock;
}

QJsonObject Lock::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("centralId"), m_centralId);
    json::put(object, QStringLiteral("lockId"), m_id);
    json::put(object, QStringLiteral("name"), m_name);
    json::put(object, QStringLiteral("isEnabled"), m_isEnabled);
    json::put(object, QStringLiteral("serialNumber"), m_serialNumber);
    return object;
}

} // namespace quillmar
