#include "core/DesignKit/ui/PopoverFrame.h"

#include <QPainter>
#include <QPainterPath>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/CornerRadius.h"

namespace quillmar {

namespace {

constexpr int Radius = static_cast<int>(CornerRadius::standard);

// The outline, arrow included, reads at 3:1 or more on the panel's fill and on the dark windows and
// fields the popover lies over; the lists' separator grey would sink into them.
QColor outlineColour()
{
    return QColor(0x7c, 0x7c, 0x85);
}

} // namespace

PopoverFrame::PopoverFrame(QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("popover"));
    setFrameShape(QFrame::NoFrame);
    setContentsMargins(0, 0, 0, ArrowHeight);
}

void PopoverFrame::place(QPoint position, ArrowEdge edge, QPoint tip)
{
    if (edge != m_edge) {
        m_edge = edge;
        setContentsMargins(0, edge == ArrowEdge::top ? ArrowHeight : 0, 0, edge == ArrowEdge::bottom ? ArrowHeight : 0);
    }
    move(position);
    // Kept clear of the rounded corners, so the arrow always leaves the panel's straight edge.
    const int least = Radius + ArrowWidth / 2;
    m_tipX = qBound(least, tip.x() - position.x(), qMax(least, width() - least));
    reshape();
    update();
}

QRect PopoverFrame::panelRect() const
{
    return rect().adjusted(
        0, m_edge == ArrowEdge::top ? ArrowHeight : 0, 0, m_edge == ArrowEdge::bottom ? -ArrowHeight : 0);
}

QPoint PopoverFrame::localTip() const
{
    return QPoint(m_tipX, m_edge == ArrowEdge::bottom ? height() - 1 : 0);
}

QPolygon PopoverFrame::arrowPolygon() const
{
    const QRect panel = panelRect();
    const int base = m_edge == ArrowEdge::bottom ? panel.bottom() : panel.top();
    return QPolygon({ QPoint(m_tipX - ArrowWidth / 2, base), localTip(), QPoint(m_tipX + ArrowWidth / 2, base) });
}

void PopoverFrame::reshape()
{
    // The window takes the panel's and the arrow's shape; the corners of the arrow's band stay
    // unpainted and let clicks through to what lies under them.
    QPainterPath shape;
    shape.addRoundedRect(panelRect(), Radius, Radius);
    shape.addPolygon(arrowPolygon());
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void PopoverFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    reshape();
}

void PopoverFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(panelRect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius, Radius);
    QPainterPath arrow;
    arrow.addPolygon(QPolygonF(arrowPolygon()));
    arrow.closeSubpath();
    outline = outline.united(arrow);
    painter.setPen(QPen(outlineColour(), 1));
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawPath(outline);
}

} // namespace quillmar
