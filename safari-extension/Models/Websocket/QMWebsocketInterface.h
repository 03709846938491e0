#pragma once

#include <functional>
#include <optional>

#include <QJsonValue>
#include <QString>

namespace quillmar::safari {

// One connection attempt to the application's socket: it starts connecting when it is made and reports
// through its handlers. `onClose` comes once, only for a connection that had opened; an attempt that
// never opened ends with `onAttemptFailed` instead.
class QMWebsocketInterface {
public:
    virtual ~QMWebsocketInterface() = default;

    // Every received text frame, parsed (text that is no JSON arrives as null); the result is ignored.
    std::function<std::optional<QJsonValue>(const QJsonValue&)> onMessage;
    std::function<void()> onOpen;
    // {"reason": text, "code": number}.
    std::function<void(const QJsonValue&)> onClose;
    std::function<void()> onAttemptFailed;

    virtual void send(const QString& text) = 0;
    virtual void disconnect(quint16 closeCode) = 0;
};

} // namespace quillmar::safari
