#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

namespace quillmar {

// One person in a list of people to tick: the tick mark and the name over the detail (the e-mail, or
// why the person cannot be picked). The list of an item's people puts the tick first; a group's member
// list puts it at the far end, after the name. The list decides what a click does.
class SelectUserListRowView : public QWidget {
    Q_OBJECT

public:
    enum class TickPlacement { leading, trailing };

    SelectUserListRowView(const QString& name, const QString& detail, bool isSelected, bool enabled = true,
        TickPlacement placement = TickPlacement::leading, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // The check mark in a filled circle, or an empty circle; in the accent colour, secondary when
    // disabled.
    static QPixmap tick(bool selected, bool enabled, qreal devicePixelRatio);

private:
    QLabel* m_tick;
    bool m_selected;
    bool m_enabled;
};

} // namespace quillmar
