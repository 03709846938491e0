#pragma once

#include <QListView>
#include <QPersistentModelIndex>

namespace quillmar {

class PasswordListAdapter;
class PasswordListRows;

// The list view of the password list's rows. Each kind of row has one height (the delegate's), so
// where a row lies follows from the sections above it, which the rows tell without a look at each
// row: the view keeps no layout of its own, and a vault of any size, or an item deleted or added,
// lays out in the time of a few sections, where a list view lays every row out again after each
// insertion or removal. Rows are as wide as the viewport and scroll by the pixel. Its model is the
// list's adapter; any other model shows no rows.
class PasswordRowsView : public QListView {
public:
    explicit PasswordRowsView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;
    // Typed letters go to the next item whose title starts with them, never to a section header.
    void keyboardSearch(const QString& search) override;
    // The first item row, -1 when there is none.
    int firstItemRow() const { return itemRowFrom(0, 1); }

protected:
    // These pass the list view's own layout over and go to the item view's: a change of what rows
    // show never changes a row's height, which follows from its kind alone, and rows that come or go
    // only change the content's height.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    QSize viewportSizeHint() const override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    const PasswordListRows* rows() const;
    int rowCount() const;
    // In the content's coordinates: the top of `row`, its height, and the row at `y` (-1 past the
    // last one).
    int rowTop(int row) const;
    int rowHeight(int row) const;
    int rowAt(int y) const;
    int contentHeight() const;
    // The nearest item row from `row` on, stepping by `step`; -1 when there is none.
    int itemRowFrom(int row, int step) const;

    const PasswordListAdapter* m_adapter = nullptr;
    QList<QMetaObject::Connection> m_modelConnections;
    QPersistentModelIndex m_hover;
    QString m_typed;
    qint64 m_typedAt = 0;
};

} // namespace quillmar
