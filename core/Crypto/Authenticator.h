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

} // namespace quillmar
