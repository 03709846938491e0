#pragma once

#include <memory>

#include <QWidget>

#include "app/KeysScreens/KeyLabelRules.h"

class QLabel;

namespace quillmar {

class Key;
class LockableLabel;

// A key in the sidebar: the picture of its kind and state (a fob's image, a phone's symbol or image)
// and its name over its status. Follows the key as it changes.
class SidebarKeyLabel : public QWidget {
    Q_OBJECT

public:
    explicit SidebarKeyLabel(std::shared_ptr<Key> key, QWidget* parent = nullptr);

    const KeyLabelRules::Picture& picture() const { return m_picture; }
    LockableLabel* label() const { return m_label; }
    QLabel* icon() const { return m_icon; }

private:
    void refresh();

    std::shared_ptr<Key> m_key;
    QLabel* m_icon;
    LockableLabel* m_label;
    KeyLabelRules::Picture m_picture;
};

} // namespace quillmar
