#pragma once

#include <QJsonValue>

#include "base/EnumTable.h"

namespace quillmar {

// The entries the sidebar can list. The raw value is the coding key of the stored form, the text the
// display text.
enum class SidebarTileKind {
    home,
    allItems,
    favorites,
    shared,
    locks,
    keys,
    frequentlyUsed,
    recentlyUsed,
    recentlyCreated,
    recentlyUpdated,
};

template <>
inline constexpr auto enumTable<SidebarTileKind> = makeEnumTable<SidebarTileKind, QStringView>(u"SidebarTileKind",
    {
        { SidebarTileKind::home, u"home", u"Home" },
        { SidebarTileKind::allItems, u"allItems", u"All Passwords" },
        { SidebarTileKind::favorites, u"favorites", u"Favorites" },
        { SidebarTileKind::shared, u"shared", u"Shared" },
        { SidebarTileKind::locks, u"locks", u"Locks" },
        { SidebarTileKind::keys, u"keys", u"Keys" },
        { SidebarTileKind::frequentlyUsed, u"frequentlyUsed", u"Frequently Used" },
        { SidebarTileKind::recentlyUsed, u"recentlyUsed", u"Recently Used" },
        { SidebarTileKind::recentlyCreated, u"recentlyCreated", u"Recently Created" },
        { SidebarTileKind::recentlyUpdated, u"recentlyUpdated", u"Recently Updated" },
    });

// The stored form of a sidebar kind: an object whose one member, named by the coding key, holds an
// empty object. Reading counts only members with a known coding key; any count but one fails.
QJsonValue tileKindToJson(SidebarTileKind kind);
SidebarTileKind tileKindFromJson(const QJsonValue& value, SidebarTileKind* /*tag*/);

} // namespace quillmar
