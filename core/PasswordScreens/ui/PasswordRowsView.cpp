#include "core/PasswordScreens/ui/PasswordRowsView.h"

#include <algorithm>

#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "core/DesignKit/ui/AccessibleInterfaces.h"
#include "core/DesignKit/ui/FocusRing.h"
#include "core/PasswordScreens/PasswordListAdapter.h"
#include "core/PasswordScreens/ui/PasswordListDelegate.h"

namespace quillmar {

namespace {

using RowKind = PasswordListRows::Kind;

// The top of a section's header row, from the rows above it: one header for each section before it
// and items for the rest.
int sectionTop(const PasswordListRows& rows, qsizetype s)
{
    const qsizetype start = rows.sectionStart(s);
    return int(s * PasswordListDelegate::HeaderHeight + (start - s) * PasswordListDelegate::ItemHeight);
}

} // namespace

PasswordRowsView::PasswordRowsView(QWidget* parent)
    : QListView(parent)
{
    // Its rows say their titles with their user names, and its section headers are headings.
    AccessibleInterfaces::adoptItemView(*this);
}

void PasswordRowsView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The list view numbers the row for a screen reader from its own layout, which this view does
    // without: it would name the whole list, also while the focus is elsewhere. The row is its
    // number here.
    QAbstractItemView::currentChanged(current, previous);
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(current.row());
        QAccessible::updateAccessibility(&focus);
    }
}

void PasswordRowsView::setModel(QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_modelConnections)) {
        disconnect(connection);
    }
    m_modelConnections.clear();
    QListView::setModel(model);
    m_adapter = qobject_cast<const PasswordListAdapter*>(model);
    m_hover = QPersistentModelIndex();
    if (model) {
        // The rows below a change move at once: nothing is laid out but the content's height.
        const auto follow = [this] {
            updateGeometries();
            viewport()->update();
        };
        m_modelConnections = { connect(model, &QAbstractItemModel::rowsRemoved, this, follow),
            connect(model, &QAbstractItemModel::modelReset, this, follow),
            connect(model, &QAbstractItemModel::layoutChanged, this, follow) };
    }
}

const PasswordListRows* PasswordRowsView::rows() const
{
    return m_adapter && m_adapter == model() ? &m_adapter->rows() : nullptr;
}

int PasswordRowsView::rowCount() const
{
    const PasswordListRows* shown = rows();
    return shown ? int(shown->size()) : 0;
}

int PasswordRowsView::rowHeight(int row) const
{
    return PasswordListDelegate::rowHeight(rows()->kind(row));
}

int PasswordRowsView::rowTop(int row) const
{
    const PasswordListRows& shown = *rows();
    if (shown.hasHeading()) {
        return row == 0 ? 0 : PasswordListDelegate::HeadingHeight + (row - 1) * PasswordListDelegate::ItemHeight;
    }
    // Above a row lie the headers of the sections before it (and of its own, for an item), and items.
    const qsizetype section = shown.sectionOf(row);
    const qsizetype headers
        = section < 0 ? shown.sectionCount() : section + (row > shown.sectionStart(section) ? 1 : 0);
    return int(headers * PasswordListDelegate::HeaderHeight + (row - headers) * PasswordListDelegate::ItemHeight);
}

int PasswordRowsView::contentHeight() const
{
    const int count = rowCount();
    return count == 0 ? 0 : rowTop(count - 1) + rowHeight(count - 1);
}

int PasswordRowsView::rowAt(int y) const
{
    const PasswordListRows* shown = rows();
    if (!shown || y < 0) {
        return -1;
    }
    const int countRow = int(shown->size()) - 1;
    const int countTop = rowTop(countRow);
    if (y >= countTop) {
        return y < countTop + rowHeight(countRow) ? countRow : -1;
    }
    if (shown->hasHeading()) {
        return y < PasswordListDelegate::HeadingHeight
            ? 0
            : 1 + (y - PasswordListDelegate::HeadingHeight) / PasswordListDelegate::ItemHeight;
    }
    // The last section starting at or above `y`, then the row within it.
    qsizetype low = 0;
    qsizetype high = shown->sectionCount();
    while (high - low > 1) {
        const qsizetype middle = (low + high) / 2;
        (sectionTop(*shown, middle) <= y ? low : high) = middle;
    }
    const int within = y - sectionTop(*shown, low);
    const int start = int(shown->sectionStart(low));
    if (within < PasswordListDelegate::HeaderHeight) {
        return start;
    }
    return start + 1 + (within - PasswordListDelegate::HeaderHeight) / PasswordListDelegate::ItemHeight;
}

int PasswordRowsView::itemRowFrom(int row, int step) const
{
    const PasswordListRows* shown = rows();
    for (; shown && row >= 0 && row < shown->size(); row += step) {
        if (shown->kind(row) == RowKind::item) {
            return row;
        }
    }
    return -1;
}

QRect PasswordRowsView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model() || index.row() >= rowCount()) {
        return {};
    }
    return QRect(0, rowTop(index.row()) - verticalOffset(), viewport()->width(), rowHeight(index.row()));
}

QModelIndex PasswordRowsView::indexAt(const QPoint& point) const
{
    if (point.x() < 0 || point.x() >= viewport()->width()) {
        return {};
    }
    const int row = rowAt(point.y() + verticalOffset());
    return row < 0 ? QModelIndex() : model()->index(row, 0, rootIndex());
}

void PasswordRowsView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (!rect.isValid()) {
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    const int top = rect.top() + bar->value();
    switch (hint) {
    case EnsureVisible:
        if (rect.top() < 0) {
            bar->setValue(top);
        } else if (rect.bottom() >= height) {
            bar->setValue(top + rect.height() - height);
        }
        break;
    case PositionAtTop:
        bar->setValue(top);
        break;
    case PositionAtBottom:
        bar->setValue(top + rect.height() - height);
        break;
    case PositionAtCenter:
        bar->setValue(top + rect.height() / 2 - height / 2);
        break;
    }
}

void PasswordRowsView::doItemsLayout()
{
    // Only the list view's own layout is passed over: the content's height is all there is to lay out.
    QAbstractItemView::doItemsLayout();
}

void PasswordRowsView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void PasswordRowsView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    viewport()->update();
}

void PasswordRowsView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // An item that goes takes the selection with it. The item view would make the next row current
    // instead, which selects an item nobody chose and opens its details.
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() >= start && current.row() <= end) {
        selectionModel()->clear();
    }
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

QModelIndex PasswordRowsView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int count = rowCount();
    if (count == 0) {
        return {};
    }
    // Without a current row the keys leave the list as it is: the caller selects what it wants first.
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return {};
    }
    const int row = current.row();
    const int page = std::max(viewport()->height(), PasswordListDelegate::ItemHeight);
    int next = -1;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        next = itemRowFrom(row - 1, -1);
        break;
    case MoveDown:
    case MoveNext:
        next = itemRowFrom(row + 1, 1);
        break;
    case MoveHome:
        next = itemRowFrom(0, 1);
        break;
    case MoveEnd:
        next = itemRowFrom(count - 1, -1);
        break;
    case MovePageUp:
        next = itemRowFrom(std::max(rowAt(std::max(rowTop(row) - page, 0)), 0), 1);
        break;
    case MovePageDown: {
        const int below = rowAt(rowTop(row) + page);
        next = itemRowFrom(below < 0 ? count - 1 : below, below < 0 ? -1 : 1);
        break;
    }
    case MoveLeft:
    case MoveRight:
        return current;
    }
    return next < 0 ? current : model()->index(next, 0, rootIndex());
}

void PasswordRowsView::keyboardSearch(const QString& search)
{
    const PasswordListRows* shown = rows();
    if (!shown || search.isEmpty() || shown->size() == 0) {
        return;
    }
    // Letters typed in quick succession make one prefix; the same letter again steps on to the next
    // title that starts with it.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool continuing = now - m_typedAt <= QApplication::keyboardInputInterval();
    m_typedAt = now;
    const bool repeated = continuing && m_typed.size() == 1 && m_typed.compare(search, Qt::CaseInsensitive) == 0;
    m_typed = continuing && !repeated ? m_typed + search : search;
    const int count = int(shown->size());
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    const int start = current < 0 ? 0 : (m_typed.size() == 1 ? current + 1 : current);
    for (int i = 0; i < count; ++i) {
        const int row = (start + i) % count;
        if (shown->kind(row) != RowKind::item) {
            continue;
        }
        const QModelIndex index = model()->index(row, 0, rootIndex());
        if (index.data(Qt::DisplayRole).toString().startsWith(m_typed, Qt::CaseInsensitive)) {
            setCurrentIndex(index);
            return;
        }
    }
}

int PasswordRowsView::horizontalOffset() const
{
    return 0;
}

int PasswordRowsView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

bool PasswordRowsView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void PasswordRowsView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const QRect area = rect.normalized();
    const int offset = verticalOffset();
    int first = rowAt(area.top() + offset);
    int last = rowAt(area.bottom() + offset);
    if (first < 0 && last < 0) {
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    first = first < 0 ? 0 : first;
    last = last < 0 ? rowCount() - 1 : last;
    QItemSelection selection;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        if (model()->flags(index) & Qt::ItemIsSelectable) {
            selection.select(index, index);
        }
    }
    selectionModel()->select(selection, command);
}

QRegion PasswordRowsView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex() || !range.isValid()) {
            continue;
        }
        const QRect top = visualRect(range.topLeft());
        const QRect bottom = visualRect(model()->index(range.bottom(), 0, rootIndex()));
        region += top.united(bottom).intersected(viewport()->rect());
    }
    return region;
}

void PasswordRowsView::updateGeometries()
{
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    bar->setSingleStep(PasswordListDelegate::ItemHeight / 2);
    bar->setPageStep(height);
    bar->setRange(0, std::max(0, contentHeight() - height));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

void PasswordRowsView::scrollContentsBy(int dx, int dy)
{
    viewport()->scroll(dx, dy);
}

void PasswordRowsView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
}

QSize PasswordRowsView::viewportSizeHint() const
{
    return QSize(viewport()->width(), contentHeight());
}

void PasswordRowsView::paintEvent(QPaintEvent* event)
{
    const int count = rowCount();
    const int first = rowAt(event->rect().top() + verticalOffset());
    if (first < 0) {
        return;
    }
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state
        = option.state & ~(QStyle::State_MouseOver | QStyle::State_Selected | QStyle::State_HasFocus);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus();
    const int bottom = event->rect().bottom();
    const int offset = verticalOffset();
    for (int row = first; row < count; ++row) {
        const int top = rowTop(row) - offset;
        if (top > bottom) {
            break;
        }
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = QRect(0, top, viewport()->width(), rowHeight(row));
        option.state = state;
        if (selectionModel() && selectionModel()->isSelected(index)) {
            option.state |= QStyle::State_Selected;
        }
        if (index == m_hover) {
            option.state |= QStyle::State_MouseOver;
        }
        if (focused && index == current) {
            option.state |= QStyle::State_HasFocus;
        }
        itemDelegateForIndex(index)->paint(&painter, option, index);
        // The selected row is where the keyboard is; a row that is only current (the list just took
        // the focus, nothing is chosen yet) is ringed, so the user sees which row Return chooses.
        if (focused && index == current && !(option.state & QStyle::State_Selected)) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(FocusRing::colour(), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(option.rect).adjusted(2, 2, -2, -2), 4, 4);
            painter.restore();
        }
    }
}

void PasswordRowsView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    m_hover = indexAt(event->position().toPoint());
}

bool PasswordRowsView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave) {
        m_hover = QPersistentModelIndex();
    }
    return QListView::viewportEvent(event);
}

} // namespace quillmar
