#pragma once

#include <QList>
#include <QString>

#include "core/Account/Tile.h"

namespace quillmar {

// A tile list split for showing and editing: the tiles in use, in display order, and the tiles on
// offer. `Kind` is SidebarTileKind or HomeViewTileKind.
template <typename Kind> struct TileSet {
    // The name of the screen whose tiles these are.
    QString title;
    QList<Tile<Kind>> usedTiles;
    QList<Tile<Kind>> moreTiles;

    // Tiles in use to `usedTiles`, the others to `moreTiles`, each keeping the order of `tiles`.
    TileSet(QString title_, const QList<Tile<Kind>>& tiles)
        : title(std::move(title_))
    {
        for (const Tile<Kind>& tile : tiles) {
            (tile.isUsed ? usedTiles : moreTiles).append(tile);
        }
    }
};

} // namespace quillmar
