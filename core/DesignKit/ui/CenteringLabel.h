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
    // A label made of views of the caller's own: `icon` takes the column and keeps the colours it was
    // drawn with (an image of the product's, or a symbol given its own palette); `title` follows it.
    // An icon wider than the column shortens the gap, so the title still starts where the others do.
    CenteringLabel(QWidget* icon, QWidget* title, QWidget* parent = nullptr);

    // Whether the control this label belongs to has keyboard focus.
    void setFocused(bool focused);
    QColor iconColour() const { return m_iconColour; }
    // The title this label draws itself; none for a label of the caller's own views.
    QLabel* titleLabel() const { return m_title; }

protected:
    bool event(QEvent* event) override;

private:
    void render();

    QString m_systemImage;
    // The symbol this label draws itself; none when the caller gave its own icon.
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    bool m_focused = false;
    QColor m_iconColour;
};

} // namespace quillmar
