#pragma once

#include <memory>

#include <QObject>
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
    // The same for a request of the connection whose presence is `connection`, which is deleted when
    // the connection closes: a handler that waits for a person's answer gives up then.
    virtual std::unique_ptr<WebSocketRequestHandler> makeConnectionHandler(
        BrowserCommand command, const QString& browser, QObject* connection)
    {
        Q_UNUSED(connection);
        return makeHandler(command, browser);
    }
};

} // namespace quillmar
