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

void appendAnswerBody(QIODevice& device, QByteArray& body)
{
    const qint64 available = std::max<qint64>(device.bytesAvailable(), 0);
    const qsizetype needed = body.size() + qsizetype(available) + AnswerBodySlack;
    if (body.capacity() < needed) {
        // Grows by half again at least, so an answer read in many pieces is copied a few times only.
        body.reserve(std::max(needed, body.capacity() + body.capacity() / 2));
    }
    const qsizetype start = body.size();
    body.resize(start + qsizetype(available));
    const qint64 read = device.read(body.data() + start, available);
    body.resize(start + qsizetype(std::max<qint64>(read, 0)));
}

} // namespace quillmar
