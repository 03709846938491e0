#pragma once

#include <QListWidget>

namespace quillmar {

// A plain list on the container colour, rows divided by the list separator. With selection on, one
// row at most is selected and its tag (`Qt::UserRole`) is the selection; with it off no row ever is.
class QMList : public QListWidget {
    Q_OBJECT

public:
    explicit QMList(bool selectable, QWidget* parent = nullptr);

    // Adds a row showing `widget`, tagged with `tag`.
    QListWidgetItem* addRow(QWidget* widget, const QVariant& tag = {});
    QVariant selection() const;
    void selectTag(const QVariant& tag);

Q_SIGNALS:
    void selectedTagChanged(const QVariant& tag);

private:
    // Each row's detail text in the colour that reads on what lies under it: the secondary grey on
    // the list, a lighter one on the selection.
    void paintRowDetails();

    QList<QPersistentModelIndex> m_liftedRows;
};

} // namespace quillmar
