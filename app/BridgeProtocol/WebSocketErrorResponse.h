#pragma once

#include <exception>
#include <optional>

#include <QByteArray>
#include <QString>

#include "app/BridgeProtocol/WebSocketError.h"

namespace quillmar {

// The plain, never sealed answer to a failed frame on every bridge port:
// {"status", "command"?, "senderId"?, "data": {"status"}}.
struct WebSocketErrorResponse {
    WebSocketError status;
    std::optional<QString> command;
    std::optional<QString> senderId;

    // The frame's "command" and "senderId" as the server's first pass sees them: both absent unless
    // the frame is a JSON object with a text "command" and a "senderId" that is text, null or absent.
    static WebSocketErrorResponse forFrame(WebSocketError status, const QString& frame);

    QString text() const;

    // The status a handler's failure is answered with, logged at error level by its kind: a
    // `WebSocketError` keeps its status, a decoding error is an invalid request, an `APIError` keeps
    // its code when the bridge has that code (otherwise the generic error), anything else is the
    // generic error.
    static WebSocketError statusFor(std::exception_ptr failure);
};

} // namespace quillmar
