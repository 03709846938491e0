#pragma once

#include <QList>
#include <QString>

#include "core/Account/SidebarTileKind.h"
#include "core/Account/Tile.h"

namespace quillmar {

class User;

// The user's sidebar layout split into the tiles in use and the tiles on offer, each in the stored
// order. The home tile is never part of it: the home entry is not customisable.
struct SidebarTileSet {
    QString title;
    QList<Tile<SidebarTileKind>> usedTiles;
    QList<Tile<SidebarTileKind>> moreTiles;

    // Splits `tiles` as they are.
    static SidebarTileSet make(QString title, const QList<Tile<SidebarTileKind>>& tiles);
    // The user's `sidebarConfig` without its home tiles, titled "Sidebar".
    static SidebarTileSet forUser(const User& user);
};

} // namespace quillmar
