#include "core/Networking/AnswerBody.h"

#include <algorithm>

namespace quillmar {

QByteArray readAnswerBody(QIODevice& device)
{
    const qint64 available = std::max<qint64>(device.bytesAvailable(), 0);
    QByteArray body;
    body.reserve(qsizetype(available) + AnswerBodySlack);
    body.resize(qsizetype(available));
    const qint64 read = device.read(body.data(), available);
    body.resize(qsizetype(std::max<qint64>(read, 0)));
    // A device that counted less than it had: the rest is appended, the room then left to growth.
    body.append(device.readAll());
    return body;
}

} // namespace quillmar
