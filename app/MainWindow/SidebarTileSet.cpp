#include "app/MainWindow/SidebarTileSet.h"

#include "core/Account/User.h"

namespace quillmar {

SidebarTileSet SidebarTileSet::make(QString title, const QList<Tile<SidebarTileKind>>& tiles)
{
    SidebarTileSet set { std::move(title), {}, {} };
    for (const Tile<SidebarTileKind>& tile : tiles) {
        (tile.isUsed ? set.usedTiles : set.moreTiles).append(tile);
    }
    return set;
}

SidebarTileSet SidebarTileSet::forUser(const User& user)
{
    QList<Tile<SidebarTileKind>> tiles;
    for (const Tile<SidebarTileKind>& tile : user.sidebarConfig().items) {
        if (tile.kind != SidebarTileKind::home) {
            tiles.append(tile);
        }
    }
    return make(QStringLiteral("Sidebar"), tiles);
}

} // namespace quillmar
