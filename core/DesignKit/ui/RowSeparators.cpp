#include "core/DesignKit/ui/RowSeparators.h"

#include <algorithm>

#include <QBoxLayout>
#include <QEvent>
#include <QLayout>
#include <QPainter>

#include "core/DesignKit/ColorName.h"

namespace quillmar {

namespace rowseparators_detail {

struct Row {
    QRect rect;
    int inset;
};

bool isColumn(const QLayout* layout)
{
    const auto* box = qobject_cast<const QBoxLayout*>(layout);
    return box && box->direction() == QBoxLayout::TopToBottom;
}

// A column's rows: its widgets, the rows of a column nested in it, and any other nested layout (a
// row of side-by-side parts) as one row.
void collectRows(QLayout* layout, QList<Row>& rows)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget()) {
            if (widget->isVisible()) {
                rows.append({ widget->geometry(), RowSeparators::leadingInset(widget) });
            }
        } else if (QLayout* nested = item->layout()) {
            if (isColumn(nested)) {
                collectRows(nested, rows);
            } else if (!nested->geometry().isEmpty()) {
                rows.append({ nested->geometry(), nested->contentsMargins().left() });
            }
        }
    }
}

Overlay::Overlay(QWidget* rows)
    : QWidget(rows)
    , m_rows(rows)
{
    setObjectName(QStringLiteral("rowSeparators"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(rows->rect());
    rows->installEventFilter(this);
    raise();
}

bool Overlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_rows) {
        switch (event->type()) {
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
            raise();
            break;
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::Show:
            setGeometry(m_rows->rect());
            raise();
            update();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Overlay::paintEvent(QPaintEvent*)
{
    if (!isColumn(m_rows->layout())) {
        return;
    }
    QList<Row> rows;
    collectRows(m_rows->layout(), rows);
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.rect.y() < b.rect.y(); });
    QPainter painter(this);
    painter.setPen(colorOf(ColorName::listSeparator));
    // Between rows only: none above the first or under the last.
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
        const Row& row = rows.at(i);
        const int y = row.rect.bottom();
        painter.drawLine(row.rect.x() + row.inset, y, width() - 1, y);
    }
}

} // namespace rowseparators_detail

int RowSeparators::leadingInset(const QWidget* row)
{
    if (!row) {
        return 0;
    }
    const QVariant own = row->property(LeadingInsetProperty);
    if (own.isValid()) {
        return own.toInt();
    }
    for (const QWidget* inner : row->findChildren<QWidget*>()) {
        const QVariant inset = inner->property(LeadingInsetProperty);
        if (inset.isValid() && inner->isVisibleTo(row)) {
            return inner->mapTo(row, QPoint(0, 0)).x() + inset.toInt();
        }
    }
    return row->layout() ? row->layout()->contentsMargins().left() : 0;
}

void RowSeparators::drawBetweenRows(QWidget* rows)
{
    if (rowseparators_detail::isColumn(rows->layout())
        && !rows->findChild<rowseparators_detail::Overlay*>(QString(), Qt::FindDirectChildrenOnly)) {
        new rowseparators_detail::Overlay(rows);
    }
}

} // namespace quillmar
