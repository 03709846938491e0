#pragma once

#include "core/PasswordEditing/PasswordProtectedViewModel.h"

namespace quillmar {

class ServiceContainer;

// What the password gate in front of the main window's content needs, taken from the container: the
// users, the transport of the login check, the sleep and lock-screen events, the shared settings and
// a new biometric service (and reader context) at every use. The container must outlive the gate.
PasswordProtectedViewModel::Dependencies passwordGateDependencies(ServiceContainer& container);

} // namespace quillmar
