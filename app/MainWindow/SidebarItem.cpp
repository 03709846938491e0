#include "app/MainWindow/SidebarItem.h"

#include <QHashFunctions>

#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/Lock.h"

namespace quillmar {

SidebarItem::SidebarItem(Kind kind, QString title, std::shared_ptr<Key> key, std::shared_ptr<Lock> lock)
    : m_kind(kind)
    , m_title(std::move(title))
    , m_key(std::move(key))
    , m_lock(std::move(lock))
{
}

SidebarItem::SidebarItem(Kind kind, QString title)
    : SidebarItem(kind, std::move(title), nullptr, nullptr)
{
    Q_ASSERT(kind != Kind::key && kind != Kind::lock);
}

SidebarItem SidebarItem::forKey(std::shared_ptr<Key> key, QString title)
{
    Q_ASSERT(key);
    return SidebarItem(Kind::key, std::move(title), std::move(key), nullptr);
}

SidebarItem SidebarItem::forLock(std::shared_ptr<Lock> lock, QString title)
{
    Q_ASSERT(lock);
    return SidebarItem(Kind::lock, std::move(title), nullptr, std::move(lock));
}

std::optional<SidebarItem> SidebarItem::fromTile(const Tile<SidebarTileKind>& tile)
{
    Kind kind {};
    switch (tile.kind) {
    case SidebarTileKind::keys:
    case SidebarTileKind::locks:
        return std::nullopt;
    case SidebarTileKind::home:
        kind = Kind::home;
        break;
    case SidebarTileKind::allItems:
        kind = Kind::allItems;
        break;
    case SidebarTileKind::favorites:
        kind = Kind::favorites;
        break;
    case SidebarTileKind::shared:
        kind = Kind::shared;
        break;
    case SidebarTileKind::frequentlyUsed:
        kind = Kind::frequentlyUsed;
        break;
    case SidebarTileKind::recentlyUsed:
        kind = Kind::recentlyUsed;
        break;
    case SidebarTileKind::recentlyCreated:
        kind = Kind::recentlyCreated;
        break;
    case SidebarTileKind::recentlyUpdated:
        kind = Kind::recentlyUpdated;
        break;
    }
    return SidebarItem(kind, tile.title());
}

std::optional<SidebarItem::Kind> SidebarItem::kindFromRawValue(QStringView text)
{
    const std::optional<Kind> kind = enumFromRawValue<Kind>(text);
    // The bare "key" and "lock" carry no key or lock: they name no item.
    if (!kind || *kind == Kind::key || *kind == Kind::lock) {
        return std::nullopt;
    }
    return kind;
}

std::optional<SidebarItem> SidebarItem::fromRawValue(QStringView text)
{
    const std::optional<Kind> kind = kindFromRawValue(text);
    if (!kind) {
        return std::nullopt;
    }
    // The list kinds share their case names with the tile kinds.
    const std::optional<SidebarTileKind> tileKind = enumFromRawValue<SidebarTileKind>(quillmar::rawValue(*kind));
    if (!tileKind) {
        return std::nullopt;
    }
    return fromTile(Tile(*tileKind, true));
}

QString SidebarItem::id() const
{
    switch (m_kind) {
    case Kind::key:
        return m_key->serialNumber().text();
    case Kind::lock:
        return m_lock->id().uuidString();
    default:
        return m_title;
    }
}

QString SidebarItem::rawValue() const
{
    switch (m_kind) {
    case Kind::key:
        return QStringLiteral("key ") + m_key->serialNumber().text();
    case Kind::lock:
        return QStringLiteral("lock ") + m_lock->id().description();
    default:
        return quillmar::rawValue(m_kind).toString();
    }
}

size_t qHash(const SidebarItem& item, size_t seed) noexcept
{
    return qHash(item.id(), seed);
}

} // namespace quillmar
