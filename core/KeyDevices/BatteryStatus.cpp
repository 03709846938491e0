#include "core/KeyDevices/BatteryStatus.h"

namespace quillmar {

BatteryStatus BatteryStatus::fromRawValue(quint8 rawValue)
{
    if (rawValue >= 128 && rawValue <= 228) {
        return { quint8(rawValue - 128), true };
    }
    if (rawValue <= 100) {
        return { rawValue, false };
    }
    return { 0, false };
}

QString BatteryStatus::description() const
{
    return QString::number(batteryLevel) + u'%' + (isCharging ? QStringLiteral(" Charging") : QString());
}

} // namespace quillmar
