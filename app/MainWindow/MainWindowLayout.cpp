#include "app/MainWindow/MainWindowLayout.h"

#include "app/MainWindow/MainWindowKeys.h"

namespace quillmar {

namespace {

constexpr QStringView MainLayoutUrlKey = MainWindowNotifications::addPasswordURL;

} // namespace

MainWindowLayout::ListColumn MainWindowLayout::listColumn(Selection selection)
{
    if (!selection) {
        return ListColumn::empty;
    }
    switch (*selection) {
    case SidebarItem::Kind::home:
        return ListColumn::home;
    case SidebarItem::Kind::allItems:
    case SidebarItem::Kind::favorites:
    case SidebarItem::Kind::shared:
        return ListColumn::list;
    case SidebarItem::Kind::key:
    case SidebarItem::Kind::lock:
    case SidebarItem::Kind::frequentlyUsed:
    case SidebarItem::Kind::recentlyUsed:
    case SidebarItem::Kind::recentlyCreated:
    case SidebarItem::Kind::recentlyUpdated:
        return ListColumn::empty;
    }
    return ListColumn::empty;
}

MainWindowLayout::DetailColumn MainWindowLayout::detailColumn(
    Selection selection, bool listHasItems, bool hasSelectedObject)
{
    if (!selection) {
        return DetailColumn::emptyForm;
    }
    switch (*selection) {
    case SidebarItem::Kind::home:
        return DetailColumn::emptyForm;
    case SidebarItem::Kind::key:
        return DetailColumn::key;
    case SidebarItem::Kind::lock:
        return DetailColumn::lock;
    default:
        break;
    }
    if (!listHasItems) {
        // Loading, login needed, failed or an empty vault: the placeholder says which.
        return DetailColumn::loading;
    }
    return hasSelectedObject ? DetailColumn::item : DetailColumn::emptyForm;
}

bool MainWindowLayout::isListColumnCollapsed(Selection selection, bool listHasItems)
{
    if (!selection) {
        return true;
    }
    switch (*selection) {
    case SidebarItem::Kind::key:
    case SidebarItem::Kind::lock:
        return true;
    default:
        return !listHasItems;
    }
}

MainWindowLayout::ToolbarChoice MainWindowLayout::toolbar(Selection selection)
{
    if (!selection || *selection == SidebarItem::Kind::key) {
        return { Toolbar::key, true };
    }
    return { Toolbar::password, false };
}

MainWindowLayout::ToolbarItems MainWindowLayout::toolbarItems(const std::optional<ItemPermissions>& selected)
{
    if (!selected) {
        return {};
    }
    return { selected->canEdit, selected->canShare, true };
}

QString MainWindowLayout::deleteItemTitle(std::optional<bool> selectedIsShared)
{
    if (selectedIsShared.value_or(false)) {
        return QStringLiteral("Remove Share...");
    }
    return QStringLiteral("Delete Password...    ");
}

std::optional<QString> MainWindowLayout::addingPasswordURL(const QVariantMap& userInfo)
{
    const QVariant url = userInfo.value(MainLayoutUrlKey.toString());
    if (url.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return url.toString();
}

} // namespace quillmar
