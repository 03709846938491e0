#pragma once

#include <QString>

#include "core/Foundation/ServiceContainer.h"

namespace quillmar {

// The browser bridge's services: "websocketManager", the manager of port 35727 with its server,
// verifier and the factory of each connection's handler; resolving it at launch starts the port.
// The same for "legacyWebsocketManager". Under test both hand out an inert object that starts nothing.
void registerBridgeServices(ServiceContainer& container);

// Demo runs only (`Quillmar --demo`): the browsers allowed on the bridge are read from `listFile`
// instead of the system's list, and may belong to the current user as well as to root (the demo's
// test client is built in the user's tree). The peer's own uid check is unchanged. Call before the
// "websocketManager" is first resolved.
void setBridgeDemoAllowList(const QString& listFile);

} // namespace quillmar
