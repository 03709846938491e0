#pragma once

#include <functional>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace quillmar::safari {

class QMBackground;

// The extension's link to the application: requests over the local socket and the popover's status
// message. An extension may run without one (tests, a program started without the application);
// handlers then take their no-link paths.
class QMLink {
public:
    using ReplyCallback = std::function<void(const QJsonValue&)>;

    virtual ~QMLink() = default;

    // Starts connecting, telling `background` when the link goes up or down.
    virtual void setup(QMBackground* background) { (void)background; }

    // Sends `message`; with a callback, the application's answer reaches it.
    virtual void send(const QJsonValue& message, ReplyCallback callback) = 0;
    // Makes `message` the popover's status message.
    virtual void sendPopupMessage(const QJsonValue& message) = 0;

    // What the link learnt of the application; a link that never connected knows nothing.
    // True once the web service confirmed that the answering program is the application.
    virtual bool authenticated() const { return false; }
    virtual QString initString() const { return QString(); }
    // One entry per paired key, those in range first.
    virtual QJsonArray pairedQuillmarsData() const { return {}; }
    // The application's accounts by e-mail, all of them or those with a key in range.
    virtual QJsonObject accountsJSON() const { return {}; }
    virtual QJsonObject accountsInRangeJSON() const { return {}; }
};

} // namespace quillmar::safari
