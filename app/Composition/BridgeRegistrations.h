#pragma once

#include "core/Foundation/ServiceContainer.h"

namespace quillmar {

class WebSocketManager;

namespace BridgeServiceKeys {
// The encrypted bridge's manager; resolving it at launch starts port 35727.
inline constexpr ServiceKey<WebSocketManager> websocketManager { u"websocketManager" };
} // namespace BridgeServiceKeys

// The browser bridge's services: the manager of port 35727 with its server, verifier and the factory
// of each connection's handler. Under test the server is the in-memory one.
void registerBridgeServices(ServiceContainer& container);

} // namespace quillmar
