#pragma once

#include "app/MainWindow/MainPasswordListViewModel.h"

namespace quillmar {

class ServiceContainer;

// What the main window's list model takes from the container: the vault key service, the vault web
// client, the key stores, the user store, and for its list the settings and biometric reader of the
// two-factor gate (the list itself follows each user's own vault session).
MainPasswordListViewModel::Services mainPasswordListServices(ServiceContainer& container);

} // namespace quillmar
