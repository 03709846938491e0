#pragma once

#include <optional>

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/PasswordScreens/PasswordListRows.h"

namespace quillmar {

class PasswordListViewModel;
class VaultObject;

// The password list's rows (PasswordListRows) as a Qt item model for the list view. Rebuilds them
// whenever the list model publishes a state or search text, and on `refresh()` after the caller
// changed the sort or filter option, and tells the view only what changed. Rows are matched by what
// they stand for (an item by its id, a header by its title); rows that came or went in one place are
// inserted or removed there, and a row that stayed is announced only when it may show something new:
// its item is another object now, or the model names it among the items a state write changed. The
// view so keeps its selection and scroll position and lays out nothing it already had. A change that
// moves rows about in more than one place resets the rows instead.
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
        // The item's website address as text; none without one (and for other rows).
        WebsiteRole,
    };

    explicit PasswordListAdapter(PasswordListViewModel* model, QObject* parent = nullptr);

    // Without asking the row count through the model again: the list view asks for every row's index
    // when it lays out.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Rebuilds the rows for the model's current options; no item shows anything new.
    void refresh();

    const PasswordListRows& rows() const { return m_rows; }
    // The row of the item, or none when it is not listed.
    std::optional<int> rowOf(const VaultObjectId& id) const;

private:
    void stateChanged();
    // Whether rows built from the model now would be the rows shown, but for what the `changed`
    // items show: the list is the very one the rows were made from (the store keeps its list while
    // its items keep their order), in title sections, and no changed item left its section.
    bool rowsStillHold(const QSet<const VaultObject*>& changed) const;
    PasswordListRows build();
    PasswordListRows build(std::optional<QString> heading, QList<std::shared_ptr<VaultObject>> objects);
    // Moves to `rows`; an item row that stays in its place is announced as changed when its object is
    // another one or among `changed` (all of them when nothing says which).
    void apply(PasswordListRows rows, const std::optional<QSet<const VaultObject*>>& changed);
    // Shows `rows`, keeping the storage of the rows they replace.
    void show(PasswordListRows rows);

    QPointer<PasswordListViewModel> m_model;
    PasswordListRows m_rows;
    // The storage of the rows shown before `m_rows`, for the next rows made.
    std::vector<const VaultObject*> m_spareRows;
    // The items the rows were made from, as the model handed them over (they keep the rows' items
    // alive), under which heading and in which sort.
    QList<std::shared_ptr<VaultObject>> m_madeFrom;
    std::optional<QString> m_madeHeading;
    VaultObjectSorter::SortOption m_madeSort = VaultObjectSorter::SortOption::title;
};

} // namespace quillmar
