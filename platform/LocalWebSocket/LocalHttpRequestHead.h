#pragma once

#include <optional>

#include <QByteArray>
#include <QMap>
#include <QString>

#include "platform/LocalWebSocket/SocketEndpoints.h"

namespace quillmar::platform {

// The head of one HTTP request that asks for a WebSocket upgrade, read before anything is decided.
// Header names are stored in lower case; a repeated header keeps its last value.
struct LocalHttpRequestHead {
    QByteArray method;
    QString path;
    QMap<QString, QString> headers;
    SocketEndpoints endpoints;

    std::optional<QString> header(const QString& lowerCaseName) const
    {
        const auto found = headers.constFind(lowerCaseName);
        if (found == headers.constEnd()) {
            return std::nullopt;
        }
        return *found;
    }

    // Parses the request line and headers up to the blank line; none when they are not HTTP/1.x.
    static std::optional<LocalHttpRequestHead> parse(const QByteArray& head);
};

} // namespace quillmar::platform
