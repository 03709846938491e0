#include "platform/LocalWebSocket/LocalHttpRequestHead.h"

#include <QList>

namespace quillmar::platform {

std::optional<LocalHttpRequestHead> LocalHttpRequestHead::parse(const QByteArray& head)
{
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        return std::nullopt;
    }
    const QList<QByteArray> lines = head.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine[0].isEmpty() || !requestLine[2].startsWith("HTTP/1.")) {
        return std::nullopt;
    }
    LocalHttpRequestHead request;
    request.method = requestLine[0];
    const QByteArray target = requestLine[1];
    const qsizetype query = target.indexOf('?');
    request.path = QString::fromUtf8(query < 0 ? target : target.left(query));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            return std::nullopt;
        }
        request.headers.insert(QString::fromLatin1(line.left(colon).trimmed()).toLower(),
            QString::fromUtf8(line.mid(colon + 1).trimmed()));
    }
    return request;
}

} // namespace quillmar::platform
