#pragma once

#include <memory>
#include <optional>

#include <QWidget>

#include "app/KeysScreens/KeyLabelRules.h"

namespace quillmar {

class CenteringLabel;
class Key;
class LockableLabel;

// A key in the sidebar: the picture of its kind and state (a fob's image, a phone's symbol or image)
// and its name over its status. Follows the key as it changes.
class SidebarKeyLabel : public QWidget {
    Q_OBJECT

public:
    explicit SidebarKeyLabel(std::shared_ptr<Key> key, QWidget* parent = nullptr);

    const KeyLabelRules::Picture& picture() const { return m_shown->picture; }
    LockableLabel* label() const { return m_label; }
    // Its picture and text, lined up with the other rows' and its picture coloured by focus,
    // selection and the window's state.
    CenteringLabel* centering() const { return m_centering; }

private:
    // What the label shows of its key. A near key reports itself about once a second; a report that
    // changes none of this leaves the label alone instead of setting it again.
    struct Shown {
        QString name;
        QString status;
        KeyLabelRules::Picture picture;
        qreal devicePixelRatio = 1.0;

        friend bool operator==(const Shown&, const Shown&) = default;
    };

    void refresh();

    std::shared_ptr<Key> m_key;
    LockableLabel* m_label;
    CenteringLabel* m_centering;
    // Set from the constructor on.
    std::optional<Shown> m_shown;
};

} // namespace quillmar
