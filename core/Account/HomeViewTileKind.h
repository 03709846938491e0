#pragma once

#include <QJsonValue>

#include "base/EnumTable.h"

namespace quillmar {

// The tiles the home view can show. The raw value is both the stored form and the display text.
enum class HomeViewTileKind {
    lockControl,
    favorites,
    frequentlyUsed,
    recentlyUsed,
    recentlyCreated,
    recentlyUpdated,
    keys,
    locks,
    tips,
};

template <>
inline constexpr auto enumTable<HomeViewTileKind> = makeEnumTable<HomeViewTileKind, QStringView>(u"HomeViewTileKind",
    {
        { HomeViewTileKind::lockControl, u"Lock Control", u"Lock Control" },
        { HomeViewTileKind::favorites, u"Favorites", u"Favorites" },
        { HomeViewTileKind::frequentlyUsed, u"Frequently Used", u"Frequently Used" },
        { HomeViewTileKind::recentlyUsed, u"Recently Used", u"Recently Used" },
        { HomeViewTileKind::recentlyCreated, u"Recently Created", u"Recently Created" },
        { HomeViewTileKind::recentlyUpdated, u"Recently Updated", u"Recently Updated" },
        { HomeViewTileKind::keys, u"Keys", u"Keys" },
        { HomeViewTileKind::locks, u"Locks", u"Locks" },
        { HomeViewTileKind::tips, u"Tips", u"Tips" },
    });

// The stored form of a home kind inside a tile: its raw value. An unknown text fails as corrupted data.
QJsonValue tileKindToJson(HomeViewTileKind kind);
HomeViewTileKind tileKindFromJson(const QJsonValue& value, HomeViewTileKind* /*tag*/);

} // namespace quillmar
