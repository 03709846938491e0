#pragma once

#include <QJsonObject>
#include <QList>

#include "core/Account/HomeViewTileKind.h"
#include "core/Account/SidebarTileKind.h"
#include "core/Account/Tile.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

// The tiles of the home view or the sidebar in display order. A default-made configuration is the
// kind's default layout, with new tile ids at every call.
template <typename Kind> struct TileConfig {
    QList<Tile<Kind>> items;

    TileConfig();
    explicit TileConfig(QList<Tile<Kind>> items_)
        : items(std::move(items_))
    {
    }

    static TileConfig fromJson(const QJsonObject& object)
    {
        return TileConfig(json::field<QList<Tile<Kind>>>(object, QStringLiteral("items")));
    }
    QJsonObject toJson() const { return { { QStringLiteral("items"), json::encode(items) } }; }
};

template <> TileConfig<HomeViewTileKind>::TileConfig();
template <> TileConfig<SidebarTileKind>::TileConfig();

} // namespace quillmar
