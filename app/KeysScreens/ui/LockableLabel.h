#pragma once

#include <QWidget>

class QLabel;

namespace quillmar {

// The sidebar's two-line text of a key or a lock: its name, and under it its status in the smaller
// secondary text, which fades while the window is not the active one, as far as it stays readable. On
// a selected row it is drawn to read on the selection instead.
class LockableLabel : public QWidget {
    Q_OBJECT

public:
    LockableLabel(const QString& name, const QString& status, QWidget* parent = nullptr);

    void setName(const QString& name);
    void setStatus(const QString& status);
    // Whether the row it stands on is selected (the list paints the selection behind it).
    void setSelected(bool selected);
    QLabel* nameLabel() const { return m_name; }
    QLabel* statusLabel() const { return m_status; }
    // The status line's colour as drawn now.
    QColor statusColor() const { return m_statusColor; }

protected:
    bool event(QEvent* event) override;

private:
    void applyStatusColor();

    QLabel* m_name;
    QLabel* m_status;
    QColor m_statusColor;
    bool m_selected = false;
};

} // namespace quillmar
