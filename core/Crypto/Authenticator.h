#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace quillmar {

// Anything that turns a message into a tag.
class Authenticator {
public:
    virtual ~Authenticator();
    virtual QByteArray authenticate(QByteArrayView message) = 0;
};

namespace Bytes {

// The tag of `bytes` under any authenticator: `Bytes::authenticate(message, hmac)`.
inline QByteArray authenticate(QByteArrayView bytes, Authenticator& authenticator)
{
    return authenticator.authenticate(bytes);
}

} // namespace Bytes

} // namespace quillmar
