#pragma once

#include "app/Shell/WebSocketManagerProtocol.h"

namespace quillmar {

// A browser bridge server that starts nothing.
class MockWebsocketManager : public WebSocketManagerProtocol { };

} // namespace quillmar
