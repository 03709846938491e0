#pragma once

#include <QString>

#include "base/Error.h"

namespace quillmar::platform {

// The local WebSocket server could not listen; the text is the socket layer's reason.
class LocalWebSocketError : public Error {
public:
    explicit LocalWebSocketError(QString reason)
        : Error(std::move(reason))
    {
    }
};

} // namespace quillmar::platform
