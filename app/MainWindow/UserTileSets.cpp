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

} // namespace quillmar
