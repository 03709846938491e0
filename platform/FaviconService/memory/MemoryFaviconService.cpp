#include "platform/FaviconService/memory/MemoryFaviconService.h"

#include <qcoro/qcorosignal.h>

namespace quillmar::platform {

MemoryFaviconService::MemoryFaviconService(QObject* parent)
    : QObject(parent)
{
}

QCoro::Task<QByteArray> MemoryFaviconService::loadImage(QString host)
{
    ++m_calls[host];
    Q_EMIT called(host);
    if (m_holding) {
        ++m_waiting;
        co_await qCoro(this, &MemoryFaviconService::released);
        --m_waiting;
    }
    const auto reply = m_replies.constFind(host);
    if (reply == m_replies.cend()) {
        throw FaviconServiceError(
            QStringLiteral("com.quillmar.Pictoload.LoaderError"), -2, QStringLiteral("No icon found"), true);
    }
    if (const auto* error = std::get_if<FaviconServiceError>(&*reply)) {
        throw *error;
    }
    co_return std::get<QByteArray>(*reply);
}

void MemoryFaviconService::release()
{
    m_holding = false;
    Q_EMIT released();
}

int MemoryFaviconService::totalCalls() const
{
    int total = 0;
    for (const int count : m_calls) {
        total += count;
    }
    return total;
}

} // namespace quillmar::platform
