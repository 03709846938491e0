#pragma once

#include <functional>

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
};

} // namespace quillmar::safari
