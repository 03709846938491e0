#pragma once

#include "app/MainWindow/TileSet.h"
#include "core/Account/SidebarTileKind.h"

namespace quillmar {

class User;

// The user's sidebar tiles in their stored order without the home tile (the home entry is not
// customisable), titled "Sidebar".
TileSet<SidebarTileKind> sidebarTileSet(const User& user);

} // namespace quillmar
