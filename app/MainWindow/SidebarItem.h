#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "core/Account/SidebarTileKind.h"
#include "core/Account/Tile.h"

namespace quillmar {

class Key;
class Lock;

// One entry of the main window's sidebar and its selection: a fixed password list, one key or one
// lock. Two items are the same entry when their ids are equal (the key's serial number, the lock's
// id in lower case, else the title).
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
    SidebarItem(Kind kind, QString title)
        : m_kind(kind)
        , m_title(std::move(title))
    {
    }
    static SidebarItem forKey(std::shared_ptr<Key> key, QString title);
    static SidebarItem forLock(std::shared_ptr<Lock> lock, QString title);
    // None for the `keys` and `locks` tiles, whose entries are made one per key or lock.
    static std::optional<SidebarItem> fromTile(const Tile<SidebarTileKind>& tile);

    Kind kind() const { return m_kind; }
    const QString& title() const { return m_title; }
    const std::shared_ptr<Key>& key() const { return m_key; }
    const std::shared_ptr<Lock>& lock() const { return m_lock; }
    QString id() const;

    friend bool operator==(const SidebarItem& a, const SidebarItem& b) { return a.id() == b.id(); }

private:
    Kind m_kind;
    QString m_title;
    std::shared_ptr<Key> m_key;
    std::shared_ptr<Lock> m_lock;
};

} // namespace quillmar
