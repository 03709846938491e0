#pragma once

#include <functional>

#include <QJsonObject>
#include <QObject>
#include <QString>

namespace quillmar {
class Clock;
class Timer;
namespace platform {
class MemorySafari;
}
} // namespace quillmar

namespace quillmar::safari {

// A page's own script in the simulated browser: it announces itself, takes the identity the extension
// gives its tab, answers the active-tab question, and polls for its messages every 250 ms.
class PageScript : public QObject {
    Q_OBJECT

public:
    static constexpr int PollIntervalMs = 250;

    PageScript(platform::MemorySafari& safari, Clock& clock, QString page, QObject* parent = nullptr);

    const QString& page() const { return m_page; }
    const QString& tabId() const { return m_tabId; }
    qint64 index() const { return m_index; }

    // Sends `message` as a request in its envelope; an empty `messageID` asks for no reply.
    void send(const QJsonObject& message, const QString& messageID);
    // Stops polling and answering, as a page that was closed or navigated away.
    void stop();

Q_SIGNALS:
    // A message for this page other than the identity questions, as the browser handed it over.
    void received(const QString& name, const QJsonObject& userInfo);
    void identified(const QString& tabId, qint64 index);

private:
    void onDispatched(const QString& page, const QString& name, const QJsonObject& userInfo);
    void post(const QJsonObject& userInfo);

    platform::MemorySafari& m_safari;
    QString m_page;
    QString m_tabId;
    qint64 m_index = 0;
    Timer* m_poll = nullptr;
    bool m_stopped = false;
};

} // namespace quillmar::safari
