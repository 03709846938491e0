#pragma once

#include <optional>

#include <QString>
#include <QVariantMap>

#include "app/MainWindow/SidebarItem.h"

namespace quillmar {

// What the main window's columns and toolbar show, decided from the sidebar selection, how far the
// list has loaded and the selected item. Pure: the window asks again after every change of its list
// model and places the answer in stable slots, re-creating a pane only when its identity changes.
class MainWindowLayout {
public:
    // The sidebar selection's kind, or none.
    using Selection = std::optional<SidebarItem::Kind>;
    enum class ListColumn { empty, home, list };
    enum class DetailColumn { emptyForm, key, lock, item, loading };
    enum class Toolbar { key, password };

    struct ToolbarChoice {
        Toolbar toolbar = Toolbar::key;
        bool titleVisible = true;

        friend bool operator==(const ToolbarChoice&, const ToolbarChoice&) = default;
    };

    // What the toolbar needs of the selected item.
    struct ItemPermissions {
        bool canEdit = false;
        bool canShare = false;
    };

    struct ToolbarItems {
        bool edit = false;
        bool share = false;
        bool more = false;

        friend bool operator==(const ToolbarItems&, const ToolbarItems&) = default;
    };

    MainWindowLayout() = delete;

    static ListColumn listColumn(Selection selection);
    // `listHasItems`: the list has loaded at least one item (before any narrowing).
    static DetailColumn detailColumn(Selection selection, bool listHasItems, bool hasSelectedObject);
    static bool isListColumnCollapsed(Selection selection, bool listHasItems);
    static ToolbarChoice toolbar(Selection selection);
    static ToolbarItems toolbarItems(const std::optional<ItemPermissions>& selected);
    // The "…" menu's one entry, for the selected item (none: nothing selected).
    static QString deleteItemTitle(std::optional<bool> selectedIsShared);
    // The domain an add request presets: its "url" value when that is a text.
    static std::optional<QString> addingPasswordURL(const QVariantMap& userInfo);
};

} // namespace quillmar
