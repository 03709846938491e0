#pragma once

#include <optional>

#include <QWidget>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/PasswordScreens/WebsiteIconSources.h"
#include "core/VaultSessions/VaultObjectSorter.h"

class QLabel;
class QListView;

namespace quillmar {

class PasswordListAdapter;
class PasswordListDelegate;
class PasswordListIcons;
class PasswordListViewModel;

// The item list of a list model: the host's heading over a flat run (AutoFill and passkey lists), or
// sections under a header that stays at the top while its section scrolls, each row with its
// separator line; then the count line. Building it writes the caller's sort and filter options into
// the model. Up and down walk the model's sections; the caller owns what a selection does. The
// focused list always has a current row, ringed until it is chosen, so a keyboard user starts from
// somewhere: Space or Return selects it, a typed letter selects the next title starting with it.
//
// The rows are shown by a view that finds where a row lies from the sections above it (four kinds
// of row, one height each), so scrolling and a change of a few rows cost the same at any length. Row
// widths follow the viewport, so a resize lays out nothing again.
class PasswordListView : public QWidget {
    Q_OBJECT

public:
    PasswordListView(PasswordListViewModel* model, VaultObjectSorter::FilterOption filterOption,
        VaultObjectSorter::SortOption sortOption, QWidget* header = nullptr, QWidget* parent = nullptr);

    QListView* itemView() const { return m_list; }
    PasswordListAdapter* adapter() const { return m_adapter; }
    // The header pinned over the list while its section scrolls; hidden in a flat run.
    QLabel* stickyHeader() const { return m_stickyHeader; }

    std::optional<VaultObjectId> selection() const;
    // Selects the item when it is listed, else clears the selection (the keyboard's row stays on it).
    void setSelection(const std::optional<VaultObjectId>& id);
    // The row the keyboard is on: the selected one, else the last one selected or moved to while it
    // is listed, else the first. Space and Return choose it.
    std::optional<VaultObjectId> currentRow() const;
    // Takes the focus from a field above the list (the search field): the keyboard is on the selected
    // row when it is listed, else on the first.
    void enterFromAbove();
    // Selects the current row, as Space and Return do, and says so with `rowChosen`.
    void chooseCurrentRow();
    // Rows show their website icons from `sources` as they are painted (letter icons until then).
    void showWebsiteIcons(WebsiteIconSources sources);

Q_SIGNALS:
    void selectionChanged();
    // Space or Return chose the current row, which is now the selection (whether or not it was).
    void rowChosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateStickyHeader();
    // Puts the keyboard on a row when it is on none (see `currentRow`).
    void ensureCurrentRow();
    void followSelectionModel();
    // Scrolls the selected row fully into sight, below the pinned header, until the user scrolls.
    void revealSelection();

    PasswordListViewModel* m_model;
    PasswordListAdapter* m_adapter;
    QListView* m_list;
    PasswordListDelegate* m_delegate;
    PasswordListIcons* m_icons = nullptr;
    QLabel* m_stickyHeader;
    // Kept across a reset of the rows, so a changing list does not lose the selected item.
    std::optional<VaultObjectId> m_selection;
    // The item the keyboard was last on, kept while the list changes under it.
    std::optional<VaultObjectId> m_cursor;
    bool m_revealSelection = false;
};

} // namespace quillmar
