#include "core/DesignKit/ui/QMList.h"

#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/RowSeparators.h"

namespace quillmar {

namespace qmlist_detail {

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
        QStyledItemDelegate::paint(painter, option, index);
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
    setStyleSheet(
        QStringLiteral("QListWidget#qmList { background-color: %1; }").arg(colorOf(ColorName::containerColor).name()));
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        paintRowDetails();
        Q_EMIT selectedTagChanged(selection());
    });
}

QListWidgetItem* QMList::addRow(QWidget* widget, const QVariant& tag)
{
    auto* item = new QListWidgetItem(this);
    item->setData(Qt::UserRole, tag);
    item->setSizeHint(widget->sizeHint() + QSize(0, 1));
    setItemWidget(item, widget);
    return item;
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
