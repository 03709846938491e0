#pragma once

#include <QByteArray>

#include "app/BridgeProtocol/BroadcastCommand.h"

namespace quillmar {

// A broadcast: its name and its body's JSON bytes (sealed per connection when sent).
class WebSocketBroadcastProtocol {
public:
    virtual ~WebSocketBroadcastProtocol() = default;

    virtual BroadcastCommand command() const = 0;
    virtual QByteArray body() const = 0;
};

} // namespace quillmar
