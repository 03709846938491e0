#pragma once

namespace quillmar {

// A browser bridge server. It starts listening when it is made; the application only keeps it
// alive, the bridge adds its operations.
class WebSocketManagerProtocol {
public:
    virtual ~WebSocketManagerProtocol() = default;
};

} // namespace quillmar
