#pragma once

#include <optional>

#include <QByteArray>

#include <qcoro/qcorotask.h>

namespace quillmar {

// One command's handler, made for one request: takes the opened payload (JSON bytes) and returns the
// encoded JSON answer to seal, or none when no reply is to be sent.
class WebSocketRequestHandler {
public:
    virtual ~WebSocketRequestHandler() = default;

    virtual QCoro::Task<std::optional<QByteArray>> handle(QByteArray data) = 0;
};

} // namespace quillmar
