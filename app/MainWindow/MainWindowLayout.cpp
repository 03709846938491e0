#include "app/MainWindow/MainWindowLayout.h"

#include "app/MainWindow/MainWindowKeys.h"

namespace quillmar {

namespace {

constexpr QStringView MainLayoutUrlKey = MainWindowNotifications::addPasswordURL;

} // namespace

MainWindowLayout::ListColumn MainWindowLayout::listColumn(Selection selection)
{
    switch (selection) {
    case Selection::home:
        return ListColumn::home;
    case Selection::allItems:
    case Selection::favorites:
    case Selection::shared:
        return ListColumn::list;
    case Selection::none:
    case Selection::key:
    case Selection::lock:
    case Selection::frequentlyUsed:
    case Selection::recentlyUsed:
    case Selection::recentlyCreated:
    case Selection::recentlyUpdated:
        return ListColumn::empty;
    }
    return ListColumn::empty;
}

MainWindowLayout::DetailColumn MainWindowLayout::detailColumn(
    Selection selection, bool listHasItems, bool hasSelectedObject)
{
    switch (selection) {
    case Selection::none:
    case Selection::home:
        return DetailColumn::emptyForm;
    case Selection::key:
        return DetailColumn::key;
    case Selection::lock:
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
    switch (selection) {
    case Selection::none:
    case Selection::key:
    case Selection::lock:
        return true;
    default:
        return !listHasItems;
    }
}

MainWindowLayout::ToolbarChoice MainWindowLayout::toolbar(Selection selection)
{
    if (selection == Selection::none || selection == Selection::key) {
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
