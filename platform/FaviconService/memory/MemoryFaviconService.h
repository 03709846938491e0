#pragma once

#include <variant>

#include <QHash>
#include <QObject>

#include "platform/FaviconService/FaviconService.h"
#include "platform/FaviconService/FaviconServiceError.h"

namespace quillmar::platform {

// An icon service that answers from a script: per host, PNG bytes (empty for "neither data nor
// error") or an error; a host without a script fails as a site without an icon would. It counts
// calls per host and can hold every answer until released, so that callers can overlap.
class MemoryFaviconService : public QObject, public FaviconService {
    Q_OBJECT

public:
    using Reply = std::variant<QByteArray, FaviconServiceError>;

    explicit MemoryFaviconService(QObject* parent = nullptr);

    QCoro::Task<QByteArray> loadImage(QString host) override;

    void setReply(const QString& host, Reply reply) { m_replies.insert(host, std::move(reply)); }
    // Answers wait until release().
    void hold() { m_holding = true; }
    void release();

    int callCount(const QString& host) const { return m_calls.value(host); }
    int totalCalls() const;
    // Calls that are waiting for release().
    int waiting() const { return m_waiting; }

Q_SIGNALS:
    void released();
    void called(const QString& host);

private:
    QHash<QString, Reply> m_replies;
    QHash<QString, int> m_calls;
    bool m_holding = false;
    int m_waiting = 0;
};

} // namespace quillmar::platform
