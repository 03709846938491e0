#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "base/EnumTable.h"
#include "core/Account/SidebarTileKind.h"
#include "core/Account/Tile.h"

namespace quillmar {

class Key;
class Lock;

// One entry of the main window's sidebar and the sidebar's selection: a fixed password list, one key
// of the account or one lock. Items are compared and hashed by `id` alone: the key's serial, the
// lock's id in lower case, the title for the lists. So a key's item stays equal across renames.
// Key and lock items share the key or lock object with its owner.
class SidebarItem {
public:
    enum class Kind {
        key,
        lock,
        home,
        allItems,
        favorites,
        shared,
        frequentlyUsed,
        recentlyUsed,
        recentlyCreated,
        recentlyUpdated,
    };

    // A list item; `kind` must be neither `key` nor `lock`.
    SidebarItem(Kind kind, QString title);
    static SidebarItem forKey(std::shared_ptr<Key> key, QString title);
    static SidebarItem forLock(std::shared_ptr<Lock> lock, QString title);

    // The item of a sidebar tile; none for the `keys` and `locks` tiles, whose items are one per key
    // or lock.
    static std::optional<SidebarItem> fromTile(const Tile<SidebarTileKind>& tile);
    // Only the eight list names parse (case matters); the key and lock forms give none.
    static std::optional<SidebarItem> fromRawValue(QStringView text);
    static std::optional<Kind> kindFromRawValue(QStringView text);

    Kind kind() const { return m_kind; }
    const QString& title() const { return m_title; }
    const std::shared_ptr<Key>& key() const { return m_key; }
    const std::shared_ptr<Lock>& lock() const { return m_lock; }

    QString id() const;
    // "key <serial>", "lock <UPPER-CASE UUID>", or the list's case name.
    QString rawValue() const;

    friend bool operator==(const SidebarItem& a, const SidebarItem& b) { return a.id() == b.id(); }

private:
    SidebarItem(Kind kind, QString title, std::shared_ptr<Key> key, std::shared_ptr<Lock> lock);

    Kind m_kind;
    QString m_title;
    std::shared_ptr<Key> m_key;
    std::shared_ptr<Lock> m_lock;
};

size_t qHash(const SidebarItem& item, size_t seed = 0) noexcept;

// The list kinds' raw values are their case names; "key" and "lock" stand for the kinds alone and never
// parse into an item.
template <>
inline constexpr auto enumTable<SidebarItem::Kind> = makeEnumTable<SidebarItem::Kind, QStringView>(u"SidebarItemKind",
    {
        { SidebarItem::Kind::key, u"key" },
        { SidebarItem::Kind::lock, u"lock" },
        { SidebarItem::Kind::home, u"home" },
        { SidebarItem::Kind::allItems, u"allItems" },
        { SidebarItem::Kind::favorites, u"favorites" },
        { SidebarItem::Kind::shared, u"shared" },
        { SidebarItem::Kind::frequentlyUsed, u"frequentlyUsed" },
        { SidebarItem::Kind::recentlyUsed, u"recentlyUsed" },
        { SidebarItem::Kind::recentlyCreated, u"recentlyCreated" },
        { SidebarItem::Kind::recentlyUpdated, u"recentlyUpdated" },
    });

} // namespace quillmar
