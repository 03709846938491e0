#include "app/MainWindow/UserTileSets.h"

#include "core/Account/User.h"

namespace quillmar {

TileSet<SidebarTileKind> sidebarTileSet(const User& user)
{
    QList<Tile<SidebarTileKind>> tiles;
    for (const Tile<SidebarTileKind>& tile : user.sidebarConfig().items) {
        if (tile.kind != SidebarTileKind::home) {
            tiles.append(tile);
        }
    }
    return TileSet<SidebarTileKind>(QStringLiteral("Sidebar"), tiles);
}

TileSet<HomeViewTileKind> homeTileSet(const User& user)
{
    QList<Tile<HomeViewTileKind>> tiles;
    for (const Tile<HomeViewTileKind>& tile : user.homeViewConfig().items) {
        if (tile.kind != HomeViewTileKind::tips && tile.kind != HomeViewTileKind::lockControl
            && tile.kind != HomeViewTileKind::locks) {
            tiles.append(tile);
        }
    }
    return TileSet<HomeViewTileKind>(QStringLiteral("Home"), tiles);
}

TileConfig<HomeViewTileKind> homeTileConfig(const TileSet<HomeViewTileKind>& set)
{
    QList<Tile<HomeViewTileKind>> items;
    for (Tile<HomeViewTileKind> tile : set.usedTiles) {
        tile.isUsed = true;
        items.append(tile);
    }
    for (Tile<HomeViewTileKind> tile : set.moreTiles) {
        tile.isUsed = false;
        items.append(tile);
    }
    return TileConfig<HomeViewTileKind>(items);
}

} // namespace quillmar
