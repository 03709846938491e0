#pragma once

#include "app/MainWindow/MainPasswordListViewModel.h"
#include "core/PasswordEditing/PasswordProtectedViewModel.h"

namespace quillmar {

class ServiceContainer;

// What the main window's list model takes from the container: the vault key service, the vault web
// client, the key stores, the user store, and for its list the settings and biometric reader of the
// two-factor gate (the list itself follows each user's own vault session).
MainPasswordListViewModel::Services mainPasswordListServices(ServiceContainer& container);

// What the password gate in front of the main window's content needs, taken from the container: the
// users, the transport of the login check, the sleep and lock-screen events, the shared settings and
// a new biometric service (and reader context) at every use. The container must outlive the gate.
PasswordProtectedViewModel::Dependencies passwordGateDependencies(ServiceContainer& container);

} // namespace quillmar
