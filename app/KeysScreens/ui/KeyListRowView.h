#pragma once

#include <memory>

#include <QWidget>

#include "app/KeysScreens/KeyLabelRules.h"

class QLabel;

namespace quillmar {

class Key;

// A key in the key list: the icon of its kind and state, its name, its status in the status colour
// and, for a fob that reported one, its battery. Follows the key as it changes.
class KeyListRowView : public QWidget {
    Q_OBJECT

public:
    explicit KeyListRowView(std::shared_ptr<Key> key, QWidget* parent = nullptr);

    const KeyLabelRules::RowIcon& rowIcon() const { return m_rowIcon; }
    ColorName statusColor() const { return m_statusColor; }
    const std::optional<KeyLabelRules::BatteryBadge>& battery() const { return m_battery; }

private:
    void refresh();

    std::shared_ptr<Key> m_key;
    QLabel* m_icon;
    QLabel* m_name;
    QLabel* m_status;
    QWidget* m_batteryGroup;
    QLabel* m_batteryText;
    QLabel* m_batterySymbol;
    KeyLabelRules::RowIcon m_rowIcon;
    ColorName m_statusColor = ColorName::secondary;
    std::optional<KeyLabelRules::BatteryBadge> m_battery;
};

} // namespace quillmar
