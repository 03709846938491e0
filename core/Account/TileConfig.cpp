#include "core/Account/TileConfig.h"

namespace quillmar {

template <> TileConfig<HomeViewTileKind>::TileConfig()
{
    for (const HomeViewTileKind kind :
        { HomeViewTileKind::tips, HomeViewTileKind::favorites, HomeViewTileKind::frequentlyUsed,
            HomeViewTileKind::recentlyUsed, HomeViewTileKind::recentlyCreated, HomeViewTileKind::recentlyUpdated,
            HomeViewTileKind::lockControl, HomeViewTileKind::locks, HomeViewTileKind::keys }) {
        items.append(Tile(kind, true));
    }
}

template <> TileConfig<SidebarTileKind>::TileConfig()
{
    items = { Tile(SidebarTileKind::allItems, true, true), Tile(SidebarTileKind::favorites, true),
        Tile(SidebarTileKind::shared, true), Tile(SidebarTileKind::keys, true) };
}

} // namespace quillmar
