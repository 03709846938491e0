#pragma once

#include <memory>

#include <QString>

#include "app/BridgeProtocol/BrowserCommand.h"
#include "app/BridgeProtocol/WebSocketRequestHandler.h"

namespace quillmar {

// Makes the handler of one command for one request, with its services taken from the composition
// root's context at that moment. A command without a handler yet gives none (answered as the generic
// error).
class BrowserCommandRouter {
public:
    virtual ~BrowserCommandRouter() = default;

    virtual std::unique_ptr<WebSocketRequestHandler> makeHandler(BrowserCommand command, const QString& browser) = 0;
};

} // namespace quillmar
