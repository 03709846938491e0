#pragma once

#include <QString>

namespace quillmar {

// A fob's charge in percent and whether it is on its charger, as its advertisement reports them.
struct BatteryStatus {
    quint8 batteryLevel = 0;
    bool isCharging = false;

    // The advertisement's battery byte: 128-228 is charging at byte - 128, 0-100 is the level
    // itself, and every other byte reads as an empty battery that is not charging.
    static BatteryStatus fromRawValue(quint8 rawValue);
    quint8 rawValue() const { return quint8(batteryLevel + (isCharging ? 128 : 0)); }
    // "55%" or "55% Charging".
    QString description() const;

    friend bool operator==(const BatteryStatus&, const BatteryStatus&) = default;
};

} // namespace quillmar
