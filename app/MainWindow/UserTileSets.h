#pragma once

#include "app/MainWindow/TileSet.h"
#include "core/Account/HomeViewTileKind.h"
#include "core/Account/SidebarTileKind.h"
#include "core/Account/TileConfig.h"

namespace quillmar {

class User;

// The user's sidebar tiles in their stored order without the home tile (the home entry is not
// customisable), titled "Sidebar".
TileSet<SidebarTileKind> sidebarTileSet(const User& user);

// The user's home tiles in their stored order, titled "Home", without the kinds the home screen
// does not show (tips, lock control and locks), even when they are marked used.
TileSet<HomeViewTileKind> homeTileSet(const User& user);

// The stored form of an edited home set: the used tiles marked used, then the more tiles marked
// unused, each keeping its id, kind and `isFixed`.
TileConfig<HomeViewTileKind> homeTileConfig(const TileSet<HomeViewTileKind>& set);

} // namespace quillmar
