#include "app/KeysScreens/KeyLabelRules.h"

#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/QuillmarGo.h"

namespace quillmar::KeyLabelRules {

KeyFacts KeyFacts::of(const Key& key)
{
    KeyFacts facts;
    facts.isFrozen = key.isFrozen();
    facts.inRange = key.inRange();
    facts.authenticated = key.authenticated();
    facts.deviceTypeName = key.deviceTypeName();
    if (const auto* fob = qobject_cast<const Fob*>(&key)) {
        facts.kind = Kind::fob;
        facts.needsAttention = fob->state() != Fob::State::normal;
        facts.isAndroid = fob->isAndroid();
        facts.battery = fob->batteryStatus();
    } else if (const auto* phone = qobject_cast<const QuillmarGo*>(&key)) {
        facts.kind = Kind::phone;
        facts.isEnabled = phone->isEnabled();
        facts.isConnected = phone->isConnected();
        facts.failedToConnect = phone->state() == QuillmarGo::State::failedToConnect;
    }
    return facts;
}

ColorName statusColor(const KeyFacts& key)
{
    if (key.isFrozen) {
        return ColorName::qmBlueColor;
    }
    if (key.kind == KeyFacts::Kind::fob) {
        if (key.needsAttention) {
            return ColorName::qmWarningColor;
        }
        return key.inRange ? ColorName::primary : ColorName::secondary;
    }
    return ColorName::secondary;
}

QString batterySymbol(const BatteryStatus& status)
{
    if (status.isCharging) {
        return QStringLiteral("battery.100.bolt");
    }
    if (status.batteryLevel == 0) {
        return QStringLiteral("battery.0");
    }
    if (status.batteryLevel > 90) {
        return QStringLiteral("battery.100");
    }
    if (status.batteryLevel > 66) {
        return QStringLiteral("battery.75");
    }
    if (status.batteryLevel > 33) {
        return QStringLiteral("battery.50");
    }
    return QStringLiteral("battery.25");
}

std::optional<BatteryBadge> batteryBadge(const KeyFacts& key)
{
    if (key.kind != KeyFacts::Kind::fob || !key.battery) {
        return std::nullopt;
    }
    return BatteryBadge { QString::number(key.battery->batteryLevel) + u'%', batterySymbol(*key.battery),
        key.battery->batteryLevel > 0 };
}

RowIcon rowIcon(const KeyFacts& key)
{
    if (key.kind == KeyFacts::Kind::fob) {
        if (key.isFrozen) {
            return { Picture::custom(QStringLiteral("fob.frozen.fill")), ColorName::secondary };
        }
        if (key.authenticated) {
            return { Picture::custom(QStringLiteral("fob.radiowaves.fill")), ColorName::accentColor };
        }
        return { Picture::custom(QStringLiteral("fob.fill")), ColorName::secondary };
    }
    return { sidebarPicture(key), ColorName::accentColor };
}

Picture sidebarPicture(const KeyFacts& key)
{
    switch (key.kind) {
    case KeyFacts::Kind::fob: {
        QString name = key.isAndroid ? QStringLiteral("android") : QStringLiteral("fob");
        if (key.isFrozen) {
            name += u".frozen";
        } else if (key.needsAttention) {
            name += u".slash";
        } else if (key.inRange) {
            name += u".radiowaves";
        }
        return Picture::custom(name);
    }
    case KeyFacts::Kind::phone: {
        if (key.isFrozen) {
            return Picture::custom(key.deviceTypeName + u".frozen");
        }
        QString name = key.deviceTypeName;
        if (!key.isEnabled) {
            name += u".slash";
        } else if (key.isConnected) {
            if (key.inRange) {
                name += u".radiowaves.left.and.right";
            }
        } else if (key.failedToConnect) {
            name += u".slash";
        }
        return key.deviceTypeName == u"iphone" ? Picture::system(name) : Picture::custom(name);
    }
    case KeyFacts::Kind::other:
        break;
    }
    return {};
}

LockFacts LockFacts::of(const Lock& lock)
{
    return { lock.name(), lock.statusLabel(), lock.iconName(), lock.isEnabled(), lock.isConnected(), lock.state() };
}

LockLabel sidebarLockLabel(const LockFacts& lock, bool locksDisabled)
{
    if (locksDisabled) {
        return { QStringLiteral("Disabled"), QStringLiteral("lock.slash") };
    }
    return { lock.statusLabel, lock.iconName };
}

LockRow lockRow(const LockFacts& lock, bool keysDisabled)
{
    LockRow row;
    const bool active = lock.isEnabled && !keysDisabled;
    row.symbol = active && lock.isConnected ? QStringLiteral("lock.open.laptopcomputer")
                                            : QStringLiteral("lock.laptopcomputer");
    row.iconTint = active ? ColorName::accentColor : ColorName::secondary;
    row.title = lock.name.isEmpty() ? QStringLiteral("No Name") : lock.name;
    row.status = keysDisabled ? QStringLiteral("Disabled") : lock.statusLabel;
    row.statusColor = ColorName::secondary;
    if (active) {
        switch (lock.state) {
        case Lock::AuthState::failure:
            row.statusColor = ColorName::qmWarningColor;
            break;
        case Lock::AuthState::authenticated:
            row.statusColor = ColorName::primary;
            break;
        case Lock::AuthState::notAuthenticated:
        case Lock::AuthState::verifying:
            break;
        }
    }
    return row;
}

} // namespace quillmar::KeyLabelRules
