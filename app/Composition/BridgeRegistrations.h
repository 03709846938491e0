#pragma once

#include "core/Foundation/ServiceContainer.h"

namespace quillmar {

// The browser bridge's services: "websocketManager", the manager of port 35727 with its server,
// verifier and the factory of each connection's handler; resolving it at launch starts the port.
// Under test the server is the in-memory one.
void registerBridgeServices(ServiceContainer& container);

} // namespace quillmar
