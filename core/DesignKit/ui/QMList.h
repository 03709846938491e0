#pragma once

#include <QListWidget>

namespace quillmar {

// A plain list on the container colour, rows divided by the list separator. With selection on, one
// row at most is selected and its tag (`Qt::UserRole`) is the selection; with it off no row ever is.
// A row is as tall as its widget asks, also when the widget grows or shrinks later (a widget that
// shows nothing takes no room). Tab goes through the rows' controls in row order, and the control it
// reaches is scrolled into view.
class QMList : public QListWidget {
    Q_OBJECT

public:
    explicit QMList(bool selectable, QWidget* parent = nullptr);

    // Adds a row showing `widget`, tagged with `tag`.
    QListWidgetItem* addRow(QWidget* widget, const QVariant& tag = {});
    // Adds a whole section as one row: it draws the lines between its own rows, so none goes under it.
    QListWidgetItem* addSection(QWidget* section, const QVariant& tag = {});
    // The same, placed at `row` (the rows from there on move down).
    QListWidgetItem* insertSection(int row, QWidget* section, const QVariant& tag = {});
    QVariant selection() const;
    void selectTag(const QVariant& tag);

Q_SIGNALS:
    void selectedTagChanged(const QVariant& tag);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent* event) override;

private:
    QListWidgetItem* addWidgetRow(int row, QWidget* widget, const QVariant& tag, bool separated);
    void fitRow(QListWidgetItem* row, const QWidget* widget);
    void keepTabOrderOfRows();
    // Each row's detail text in the colour that reads on what lies under it: the secondary grey on
    // the list, a lighter one on the selection.
    void paintRowDetails();

    QList<QPersistentModelIndex> m_liftedRows;
};

} // namespace quillmar
