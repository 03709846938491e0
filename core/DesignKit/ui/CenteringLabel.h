#pragma once

#include <QWidget>

class QLabel;

namespace quillmar {

// A label whose symbol sits in a fixed-width column, so a column of them starts every title at the
// same place; the symbol's colour follows focus and the window's state (see CenteringLabelStyle).
class CenteringLabel : public QWidget {
    Q_OBJECT

public:
    CenteringLabel(const QString& title, const QString& systemImage, QWidget* parent = nullptr);

    // Whether the control this label belongs to has keyboard focus.
    void setFocused(bool focused);
    QColor iconColour() const { return m_iconColour; }
    QLabel* titleLabel() const { return m_title; }

protected:
    bool event(QEvent* event) override;

private:
    void render();

    QString m_systemImage;
    QLabel* m_icon;
    QLabel* m_title;
    bool m_focused = false;
    QColor m_iconColour;
};

} // namespace quillmar
