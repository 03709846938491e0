#pragma once

#include <exception>
#include <memory>

#include <qcoro/qcorotask.h>

#include "app/BridgeProtocol/WebSocketError.h"
#include "app/LegacyBridge/LegacyWebSocketRequestHandler.h"

namespace quillmar::test {

// An older-bridge command left to run while the test answers the windows it opens: its status once
// done (0 for an answer).
struct PendingLegacyCommand {
    bool done = false;
    int status = 0;
    std::exception_ptr other;
};

inline QCoro::Task<> runLegacyCommand(QCoro::Task<LegacyMessages> task, std::shared_ptr<PendingLegacyCommand> pending)
{
    try {
        co_await task;
    } catch (const WebSocketError& error) {
        pending->status = error.rawValue();
    } catch (...) {
        pending->other = std::current_exception();
    }
    pending->done = true;
}

} // namespace quillmar::test
