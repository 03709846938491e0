#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

namespace quillmar {

// One person in a list of people to tick: the tick mark, then the name over the detail (the e-mail,
// or why the person cannot be picked). The list decides what a click does.
class SelectUserListRowView : public QWidget {
    Q_OBJECT

public:
    SelectUserListRowView(
        const QString& name, const QString& detail, bool isSelected, bool enabled = true, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // The filled check mark in the accent colour, or an empty circle; secondary when disabled.
    static QPixmap tick(bool selected, bool enabled, qreal devicePixelRatio);

private:
    QLabel* m_tick;
    bool m_selected;
    bool m_enabled;
};

} // namespace quillmar
