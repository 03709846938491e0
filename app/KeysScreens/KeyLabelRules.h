#pragma once

#include <optional>

#include <QString>

#include "core/DesignKit/ColorName.h"
#include "core/KeyDevices/BatteryStatus.h"
#include "core/KeyDevices/Lock.h"

namespace quillmar {

class Key;

// What the key and lock rows and the sidebar labels draw, decided from plain facts so that each case
// reads as one line of a table. Pure: the views gather the facts and draw the answers.
namespace KeyLabelRules {

// A picture: a platform symbol (tinted by the view), an image of the product's own, or nothing.
struct Picture {
    enum class Source { none, system, custom };
    Source source = Source::none;
    QString name;

    static Picture system(QString name) { return { Source::system, std::move(name) }; }
    static Picture custom(QString name) { return { Source::custom, std::move(name) }; }
    friend bool operator==(const Picture&, const Picture&) = default;
};

// What the labels read of a key.
struct KeyFacts {
    enum class Kind { fob, phone, other };

    Kind kind = Kind::other;
    bool isFrozen = false;
    bool inRange = false;
    bool authenticated = false;
    // Fobs: a state other than normal (a clock to repair, a reset).
    bool needsAttention = false;
    bool isAndroid = false;
    std::optional<BatteryStatus> battery;
    // Phones: "iphone" or "android"; an iPhone's (or an unknown phone's) pictures are platform symbols.
    QString deviceTypeName;
    bool isEnabled = true;
    bool isConnected = false;
    // Phones: the last connection attempt failed.
    bool failedToConnect = false;

    static KeyFacts of(const Key& key);
};

// The colour of a key row's status line.
ColorName statusColor(const KeyFacts& key);

// The battery group of a fob's row: its text, its symbol, and whether the symbol takes the palette
// green, secondary, green (otherwise it is drawn in the secondary colour).
struct BatteryBadge {
    QString text;
    QString symbol;
    bool palette = false;
    friend bool operator==(const BatteryBadge&, const BatteryBadge&) = default;
};
std::optional<BatteryBadge> batteryBadge(const KeyFacts& key);
QString batterySymbol(const BatteryStatus& status);

// A key row's icon and its tint. A phone key shows its sidebar picture.
struct RowIcon {
    Picture picture;
    ColorName tint = ColorName::secondary;
    friend bool operator==(const RowIcon&, const RowIcon&) = default;
};
RowIcon rowIcon(const KeyFacts& key);

// The sidebar label's picture of a key.
Picture sidebarPicture(const KeyFacts& key);

// What the lock rows and labels read of a lock.
struct LockFacts {
    QString name;
    QString statusLabel;
    QString iconName;
    bool isEnabled = true;
    bool isConnected = false;
    Lock::AuthState state = Lock::AuthState::notAuthenticated;

    static LockFacts of(const Lock& lock);
};

// The sidebar's lock label while locks count as disabled (all keys off, or away from every safe
// region) and otherwise.
struct LockLabel {
    QString status;
    QString symbol;
    friend bool operator==(const LockLabel&, const LockLabel&) = default;
};
LockLabel sidebarLockLabel(const LockFacts& lock, bool locksDisabled);

// A lock list row. `keysDisabled`: no lock anywhere, all keys off, or away from every safe region.
struct LockRow {
    QString symbol;
    ColorName iconTint = ColorName::secondary;
    QString title;
    QString status;
    ColorName statusColor = ColorName::secondary;
    friend bool operator==(const LockRow&, const LockRow&) = default;
};
LockRow lockRow(const LockFacts& lock, bool keysDisabled);

} // namespace KeyLabelRules

} // namespace quillmar
