#pragma once

#include <algorithm>

#include <QList>
#include <QString>
#include <QUuid>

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

    // The edits of the tile editor. Each names its tile by id, not by a row offset that may be stale
    // by the time the edit arrives; an id the set does not hold changes nothing.

    // The used tile `id` goes, with a new id, to the end of the more tiles. A tile with an `isFixed`
    // value (true or false) stays.
    TileSet removingTile(const QUuid& id) const
    {
        TileSet set = *this;
        const qsizetype offset = set.offsetOf(set.usedTiles, id);
        if (offset >= 0 && !set.usedTiles[offset].isFixed) {
            set.moreTiles.append(renewed(set.usedTiles.takeAt(offset)));
        }
        return set;
    }
    // The more tile `id` goes, with a new id, to the end of the used tiles.
    TileSet addingTile(const QUuid& id) const
    {
        TileSet set = *this;
        const qsizetype offset = set.offsetOf(set.moreTiles, id);
        if (offset >= 0) {
            set.usedTiles.append(renewed(set.moreTiles.takeAt(offset)));
        }
        return set;
    }
    // Moves the used tile `id` before the tile at `destination` as the rows stood before the move
    // (the number of used tiles puts it last).
    TileSet movingUsedTile(const QUuid& id, qsizetype destination) const
    {
        TileSet set = *this;
        const qsizetype offset = set.offsetOf(set.usedTiles, id);
        if (offset < 0) {
            return set;
        }
        destination = std::clamp<qsizetype>(destination, 0, set.usedTiles.size());
        const Tile<Kind> tile = set.usedTiles.takeAt(offset);
        set.usedTiles.insert(destination > offset ? destination - 1 : destination, tile);
        return set;
    }

    // Where the tile `id` stands in `tiles`; -1 when it is not there.
    static qsizetype offsetOf(const QList<Tile<Kind>>& tiles, const QUuid& id)
    {
        const auto found
            = std::find_if(tiles.cbegin(), tiles.cend(), [&id](const Tile<Kind>& t) { return t.id == id; });
        return found == tiles.cend() ? -1 : found - tiles.cbegin();
    }

private:
    static Tile<Kind> renewed(Tile<Kind> tile)
    {
        tile.id = QUuid::createUuid();
        return tile;
    }
};

} // namespace quillmar
