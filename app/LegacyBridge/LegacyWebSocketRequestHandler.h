#pragma once

#include <memory>

#include <QByteArray>
#include <QList>

#include <qcoro/qcorotask.h>

#include "app/LegacyBridge/LegacyWebSocketResponseProtocol.h"

namespace quillmar {

using LegacyMessages = QList<std::shared_ptr<const LegacyWebSocketResponseProtocol>>;

// One plain-protocol command's handler, made for one frame: takes the whole frame's bytes and returns
// the messages to write back on the connection, first to last (none sends nothing), or throws.
class LegacyWebSocketRequestHandler {
public:
    virtual ~LegacyWebSocketRequestHandler() = default;

    virtual QCoro::Task<LegacyMessages> handle(QByteArray data) = 0;
};

} // namespace quillmar
