#pragma once

#include <functional>

#include <QPixmap>
#include <QWidget>

class QLabel;

namespace quillmar {

// A label whose icon sits in a fixed-width column, so a column of them starts every title at the
// same place; the icon's colour follows focus and the window's state (see CenteringLabelStyle).
class CenteringLabel : public QWidget {
    Q_OBJECT

public:
    // Draws the icon in the colour the style chose for it.
    using IconPainter = std::function<QPixmap(const QColor& colour)>;

    // A symbol and a text, both drawn by the label.
    CenteringLabel(const QString& title, const QString& systemImage, QWidget* parent = nullptr);
    // An icon this label draws with `paint` (none: an empty column) at most `iconWidth` wide, and the
    // caller's own title view.
    CenteringLabel(IconPainter paint, int iconWidth, QWidget* title, QWidget* parent = nullptr);
    // A label made of views of the caller's own: `icon` takes the column and keeps the colours it was
    // drawn with (an image of the product's, or a symbol given its own palette); `title` follows it.
    CenteringLabel(QWidget* icon, QWidget* title, QWidget* parent = nullptr);

    // Draws the icon anew with `paint`, as when what it shows changed.
    void setIconPainter(IconPainter paint);
    // Whether the control this label belongs to has keyboard focus.
    void setFocused(bool focused);
    // Keeps `setFocused` in step with whether `control` (a row's button, say) has keyboard focus.
    void followFocusOf(QWidget* control);
    // Whether the row this label stands in is drawn selected: its icon then reads as a focused
    // label's does, and in an inactive window stands out from the selection's fill.
    void setSelected(bool selected);

    QColor iconColour() const { return m_iconColour; }
    // The title this label draws itself; none for a label of the caller's own title view.
    QLabel* titleLabel() const { return m_title; }
    // The view holding the icon, in its column.
    QWidget* iconView() const { return m_iconHolder; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts `icon` into the column (widened to an icon wider than it, the gap shortened by as much, so
    // the title still starts where the others do) and `title` after it.
    void layOut(QWidget* icon, int iconWidth, QWidget* title);
    // What lies under the icon: the selection's fill on a selected row, else the nearest background
    // that is painted.
    QColor backdrop() const;
    // Chooses the icon's colour and draws the icon in it when that changed, or always on `repaint`.
    void render(bool repaint = false);

    IconPainter m_paint;
    QWidget* m_iconHolder = nullptr;
    // The icon this label draws itself; none when the caller gave its own icon.
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    bool m_focused = false;
    bool m_selected = false;
    QColor m_iconColour;
};

} // namespace quillmar
