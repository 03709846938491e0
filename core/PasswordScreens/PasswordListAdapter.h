#pragma once

#include <optional>

#include <QAbstractListModel>
#include <QPointer>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/PasswordScreens/PasswordListRows.h"

namespace quillmar {

class PasswordListViewModel;
class VaultObject;

// The password list's rows (PasswordListRows) as a Qt item model for the list view. Rebuilds them
// whenever the list model publishes a state or search text, and on `refresh()` after the caller
// changed the sort or filter option. When only the rows' contents changed it says so row by row, so
// the view keeps its selection and scroll position; otherwise it resets.
class PasswordListAdapter : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        // The item's id as UUID text; none for other rows.
        CredIdRole,
        UsernameRole,
        SectionRole,
        SeparatorOffsetRole,
    };

    explicit PasswordListAdapter(PasswordListViewModel* model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void refresh();

    const QList<PasswordListRows::Row>& rows() const { return m_rows; }
    const PasswordListRows::Row* rowAt(int row) const;
    // The row of the item, or none when it is not listed.
    std::optional<int> rowOf(const VaultObjectId& id) const;

private:
    QPointer<PasswordListViewModel> m_model;
    QList<PasswordListRows::Row> m_rows;
};

} // namespace quillmar
