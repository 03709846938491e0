#pragma once

#include <QFrame>

namespace quillmar {

// The window of a popover: a rounded panel with an arrow on one edge that points at what the popover
// belongs to. The arrow's band is part of the window (the panel's content sits beside it), and the
// window is shaped to the panel and the arrow, so nothing of it covers the point it shows.
class PopoverFrame : public QFrame {
    Q_OBJECT

public:
    enum class ArrowEdge { top, bottom };
    // How far the arrow stands out of the panel, and how wide it is at its base.
    static constexpr int ArrowHeight = 10;
    static constexpr int ArrowWidth = 20;

    explicit PopoverFrame(QWidget* parent);

    // Puts the window at `position` (its top-left corner, arrow band included) with the arrow on
    // `edge`, its tip as near to `tip` (screen coordinates) as the panel's rounded corners allow.
    void place(QPoint position, ArrowEdge edge, QPoint tip);

    ArrowEdge arrowEdge() const { return m_edge; }
    // Where the arrow's tip is drawn, in screen coordinates.
    QPoint arrowTip() const { return mapToGlobal(localTip()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPoint localTip() const;
    QRect panelRect() const;
    QPolygon arrowPolygon() const;
    void reshape();

    ArrowEdge m_edge = ArrowEdge::bottom;
    int m_tipX = 0;
};

} // namespace quillmar
