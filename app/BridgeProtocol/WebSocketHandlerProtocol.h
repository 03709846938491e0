#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace quillmar {

// One connection's message handler: takes one received text and returns the texts to write back, in
// order (possibly none), or throws; the server answers a failure with the error envelope.
class WebSocketHandlerProtocol {
public:
    virtual ~WebSocketHandlerProtocol() = default;

    virtual QCoro::Task<QStringList> handle(QString text) = 0;
    // The connection closed: requests still running have nobody to answer any more.
    virtual void connectionClosed() { }
};

} // namespace quillmar
