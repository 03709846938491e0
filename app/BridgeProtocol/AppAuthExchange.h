#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Crypto/EncryptionKey2.h"

namespace quillmar {

// The session-key exchange ("app-auth-request") as the connection handler sees it: a recogniser of a
// complete exchange frame and the exchange itself, which gives the reply and the new key or throws.
class AppAuthExchange {
public:
    struct Result {
        QString replyText;
        EncryptionKey2 key;
    };

    virtual ~AppAuthExchange() = default;

    // True when `frame` decodes as a complete exchange request whose "command" is "app-auth-request".
    virtual bool recognises(const QByteArray& frame) const = 0;
    virtual QCoro::Task<Result> exchange(QByteArray frame, QString browser) = 0;
};

} // namespace quillmar
