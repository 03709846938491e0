#pragma once

#include <functional>

#include <QJsonObject>
#include <QJsonValue>

namespace quillmar::safari {

// The extension's link to the application: requests over the local socket and the popover's status
// message. The program runs without one until the link is built; handlers then take their no-link
// paths.
class QMLink {
public:
    using ReplyCallback = std::function<void(const QJsonValue&)>;

    virtual ~QMLink() = default;

    // Sends `message`; with a callback, the application's answer reaches it.
    virtual void send(const QJsonValue& message, ReplyCallback callback) = 0;
    // Makes `message` the popover's status message.
    virtual void sendPopupMessage(const QJsonValue& message) = 0;

    // Whether the application accepted the link's handshake.
    virtual bool authenticated() const { return false; }
    // The accounts the application reported, keyed by e-mail address as it sent them; and those of
    // them with a key in range.
    virtual QJsonObject accountsJSON() const { return {}; }
    virtual QJsonObject accountsInRangeJSON() const { return {}; }
};

} // namespace quillmar::safari
