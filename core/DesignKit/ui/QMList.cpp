#include "core/DesignKit/ui/QMList.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/RowSeparators.h"

namespace quillmar {

namespace qmlist_detail {

// Whether a line goes under the row: not under a section, which draws its own.
constexpr int SeparatedRole = Qt::UserRole + 1;

// Draws each row as usual, then its separator in the list-separator grey from the row's leading
// inset (the row widget's own, or its content's start).
class SeparatorDelegate : public QStyledItemDelegate {
public:
    explicit SeparatorDelegate(QListWidget* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A list without selection has nothing to pick: its rows do not light up under the pointer.
        QStyleOptionViewItem shown(option);
        if (m_list->selectionMode() == QAbstractItemView::NoSelection) {
            shown.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
        }
        QStyledItemDelegate::paint(painter, shown, index);
        if (!index.data(SeparatedRole).toBool()) {
            return;
        }
        const int inset = RowSeparators::leadingInset(m_list->indexWidget(index));
        painter->save();
        painter->setPen(colorOf(ColorName::listSeparator));
        painter->drawLine(option.rect.left() + inset, option.rect.bottom(), option.rect.right(), option.rect.bottom());
        painter->restore();
    }

private:
    QListWidget* m_list;
};

} // namespace qmlist_detail

QMList::QMList(bool selectable, QWidget* parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("qmList"));
    setSelectionMode(selectable ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
    setItemDelegate(new qmlist_detail::SeparatorDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // Rows may be whole sections, taller than the view: scrolling goes by pixels, not by rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setStyleSheet(
        QStringLiteral("QListWidget#qmList { background-color: %1; }").arg(colorOf(ColorName::containerColor).name()));
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        paintRowDetails();
        Q_EMIT selectedTagChanged(selection());
    });
}

QListWidgetItem* QMList::addRow(QWidget* widget, const QVariant& tag)
{
    return addWidgetRow(count(), widget, tag, true);
}

QListWidgetItem* QMList::addSection(QWidget* section, const QVariant& tag)
{
    return addWidgetRow(count(), section, tag, false);
}

QListWidgetItem* QMList::insertSection(int row, QWidget* section, const QVariant& tag)
{
    return addWidgetRow(row, section, tag, false);
}

QListWidgetItem* QMList::addWidgetRow(int row, QWidget* widget, const QVariant& tag, bool separated)
{
    auto* item = new QListWidgetItem;
    insertItem(row, item);
    item->setData(Qt::UserRole, tag);
    item->setData(qmlist_detail::SeparatedRole, separated);
    if (!separated) {
        // A section's header and rows keep off the list's edges, as its rows' contents do.
        const int inset = int(Spacing::small);
        widget->setContentsMargins(inset, 0, inset, 0);
    }
    setItemWidget(item, widget);
    fitRow(item, widget);
    widget->installEventFilter(this);
    if (row < count() - 1) {
        keepTabOrderOfRows();
    }
    return item;
}

void QMList::keepTabOrderOfRows()
{
    // A control made after the rows below it comes after them in Tab order. The controls of all rows
    // are chained again in row order, each row's in its own order.
    QWidgetList controls;
    for (int index = 0; index < count(); ++index) {
        QWidget* rowWidget = itemWidget(item(index));
        if (!rowWidget) {
            continue;
        }
        if (rowWidget->focusPolicy() & Qt::TabFocus) {
            controls.append(rowWidget);
        }
        for (QWidget* next = rowWidget->nextInFocusChain(); next && next != rowWidget;
             next = next->nextInFocusChain()) {
            if (rowWidget->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && !controls.contains(next)) {
                controls.append(next);
            }
        }
    }
    for (qsizetype index = 1; index < controls.size(); ++index) {
        QWidget::setTabOrder(controls[index - 1], controls[index]);
    }
}

void QMList::fitRow(QListWidgetItem* row, const QWidget* widget)
{
    // A widget that shows nothing (yet) asks for no height: its row keeps one pixel and no line. Not
    // none: the list hides the widget of a row without height, which would then never grow.
    const QSize wanted = widget->sizeHint();
    const int height = std::max(wanted.height(), 1);
    const int line = wanted.height() > 0 && row->data(qmlist_detail::SeparatedRole).toBool() ? 1 : 0;
    const QSize size(wanted.width(), height + line);
    if (row->sizeHint() != size) {
        row->setSizeHint(size);
        scheduleDelayedItemsLayout();
    }
}

bool QMList::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        for (int index = 0; index < count(); ++index) {
            QListWidgetItem* row = item(index);
            if (itemWidget(row) == watched) {
                fitRow(row, static_cast<QWidget*>(watched));
                // A row that made new controls has them last in the window's Tab order.
                if (event->type() == QEvent::LayoutRequest) {
                    keepTabOrderOfRows();
                }
                break;
            }
        }
        break;
    default:
        break;
    }
    return QListWidget::eventFilter(watched, event);
}

bool QMList::viewportEvent(QEvent* event)
{
    // A row's widget that changes what it asks for (shown for the first time, or grown) tells its
    // parent, the viewport.
    if (event->type() == QEvent::LayoutRequest) {
        for (int index = 0; index < count(); ++index) {
            QListWidgetItem* row = item(index);
            if (const QWidget* widget = itemWidget(row)) {
                fitRow(row, widget);
            }
        }
    }
    return QListWidget::viewportEvent(event);
}

bool QMList::focusNextPrevChild(bool next)
{
    if (!QListWidget::focusNextPrevChild(next)) {
        return false;
    }
    // As a scroll area does: the row's control that Tab reached is brought into view.
    QWidget* focused = focusWidget();
    if (focused && viewport()->isAncestorOf(focused)) {
        const QRect area(focused->mapTo(viewport(), QPoint(0, 0)), focused->size());
        QScrollBar* bar = verticalScrollBar();
        if (area.top() < 0) {
            bar->setValue(bar->value() + area.top());
        } else if (area.bottom() >= viewport()->height()) {
            bar->setValue(bar->value() + std::min(area.top(), area.bottom() + 1 - viewport()->height()));
        }
    }
    return true;
}

QVariant QMList::selection() const
{
    const auto selected = selectedItems();
    return selected.isEmpty() ? QVariant() : selected.first()->data(Qt::UserRole);
}

void QMList::paintRowDetails()
{
    // The secondary grey falls under 4.5:1 on the selection colour: a selected row's detail is in the
    // selected text's colour, as its title is (it reads on the inactive window's grey selection too).
    // Only the rows whose selection changed are restyled.
    const auto paint = [this](QListWidgetItem* row, ColorName colour) {
        if (QWidget* widget = row ? itemWidget(row) : nullptr) {
            for (QLabel* detail : widget->findChildren<QLabel*>(QStringLiteral("rowDetail"))) {
                detail->setStyleSheet(QStringLiteral("color: %1;").arg(colorOf(colour).name()));
            }
        }
    };
    const QList<QListWidgetItem*> selected = selectedItems();
    for (const QPersistentModelIndex& lifted : std::as_const(m_liftedRows)) {
        QListWidgetItem* row = lifted.isValid() ? item(lifted.row()) : nullptr;
        if (row && !selected.contains(row)) {
            paint(row, ColorName::secondary);
        }
    }
    m_liftedRows.clear();
    for (QListWidgetItem* row : selected) {
        paint(row, ColorName::primary);
        m_liftedRows.append(QPersistentModelIndex(indexFromItem(row)));
    }
}

void QMList::selectTag(const QVariant& tag)
{
    for (int row = 0; row < count(); ++row) {
        if (item(row)->data(Qt::UserRole) == tag) {
            setCurrentRow(row);
            return;
        }
    }
    clearSelection();
}

} // namespace quillmar
