#include "app/MainWindow/SidebarItem.h"

#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/Lock.h"

namespace quillmar {

std::optional<SidebarItem> SidebarItem::fromTile(const Tile<SidebarTileKind>& tile)
{
    const QString title = tile.title();
    switch (tile.kind) {
    case SidebarTileKind::home:
        return SidebarItem(Kind::home, title);
    case SidebarTileKind::allItems:
        return SidebarItem(Kind::allItems, title);
    case SidebarTileKind::favorites:
        return SidebarItem(Kind::favorites, title);
    case SidebarTileKind::shared:
        return SidebarItem(Kind::shared, title);
    case SidebarTileKind::frequentlyUsed:
        return SidebarItem(Kind::frequentlyUsed, title);
    case SidebarTileKind::recentlyUsed:
        return SidebarItem(Kind::recentlyUsed, title);
    case SidebarTileKind::recentlyCreated:
        return SidebarItem(Kind::recentlyCreated, title);
    case SidebarTileKind::recentlyUpdated:
        return SidebarItem(Kind::recentlyUpdated, title);
    case SidebarTileKind::locks:
    case SidebarTileKind::keys:
        return std::nullopt;
    }
    return std::nullopt;
}

SidebarItem SidebarItem::forKey(std::shared_ptr<Key> key, QString title)
{
    SidebarItem item(Kind::key, std::move(title));
    item.m_key = std::move(key);
    return item;
}

SidebarItem SidebarItem::forLock(std::shared_ptr<Lock> lock, QString title)
{
    SidebarItem item(Kind::lock, std::move(title));
    item.m_lock = std::move(lock);
    return item;
}

QString SidebarItem::id() const
{
    if (m_kind == Kind::key && m_key) {
        return m_key->serialNumber().text();
    }
    if (m_kind == Kind::lock && m_lock) {
        return m_lock->id().uuidString().toLower();
    }
    return m_title;
}

} // namespace quillmar
