#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace quillmar {
class Clock;
class Timer;
namespace platform {
class SafariHost;
class SafariPage;
class SafariTab;
} // namespace platform
} // namespace quillmar

namespace quillmar::safari {

class QMMessageAdapter;
class QMTabHandler;

// What the tab manager tells the per-tab state about its tabs.
class QMTabEvents {
public:
    virtual ~QMTabEvents() = default;

    virtual void tabActivated(const QMTabHandler& tab) = 0;
    virtual void setActivePage(const QMTabHandler& tab) = 0;
    // Runs the tab's queued start of after-submit processing, if one waits.
    virtual void runQueuedAfterSubmitStart(const QMTabHandler& tab) = 0;
    virtual void tabRemoved(const QMTabHandler& tab) = 0;
};

// Gives every open tab an identifier its pages quote back, keeps one queue of messages per tab for the
// page's next poll, and prunes pages that stopped polling. Everything runs on the event loop's thread.
class QMTabManager : public QObject {
    Q_OBJECT

public:
    // A page that polls no more for this long is stale; each prune tick then counts it.
    static constexpr int StaleAfterMs = 2000;
    // Least time between two unforced refreshes, and the delay of the next one.
    static constexpr int RefreshSpacingMs = 2000;
    static constexpr int PruneTimeMs = 850;
    // Stale ticks after which a page is dead (about 25 seconds).
    static constexpr int DeletePruneTicks = 29;
    // A broadcast skips, and forgets, tabs whose last check-in is this old.
    static constexpr int BroadcastMaxAgeMs = 60'000;

    QMTabManager(platform::SafariHost& host, Clock& clock, QObject* parent = nullptr);
    ~QMTabManager() override;

    void setMessageAdapter(QMMessageAdapter* adapter) { m_adapter = adapter; }
    void setEvents(QMTabEvents* events) { m_events = events; }

    // Queues a first unforced refresh and starts the prune timer, on the next turn of the event loop.
    void start();

    void queueMessage(const std::optional<QJsonValue>& message, const QString& tabId);
    // Answers a page's poll with its tab's queued messages; the poll is the tab's check-in.
    void dispatchQueuedMessages(platform::SafariPage& page, const QJsonValue& request);
    bool setTabId(const QString& tabId, qint64 index);
    void setActivePage(const QString& tabId);
    void broadcast(const QJsonValue& message);
    // To those of `tabIds` that are live.
    void broadcast(const QJsonValue& message, const QStringList& tabIds);

    void refreshTabs(bool force);
    void pruneDeadPages();

    const QStringList& tabs() const { return m_tabs; }
    bool tabsDirty() const { return m_tabsDirty; }
    void setTabsDirty(bool dirty) { m_tabsDirty = dirty; }
    bool isRefreshTabReady() const { return m_isRefreshTabReady; }
    const QHash<QString, QDateTime>& tabIdCache() const { return m_tabIdCache; }
    const QHash<QString, int>& pendingDeletion() const { return m_pendingDeletion; }
    const QHash<QString, QList<std::optional<QJsonValue>>>& messageQueue() const { return m_messageQueue; }
    std::optional<QString> activePage() const { return m_activePage; }

private:
    using TabList = QList<std::shared_ptr<platform::SafariTab>>;

    void startPruneTimer();
    void afterTabCount(const TabList& tabs);
    void generateTabIds(const TabList& tabs);
    void assignTabIndexes(const TabList& tabs);
    void scheduleRefresh();
    void askActiveTabForId();
    void resetCheckIns(const QStringList& tabIds);
    static void sendToPages(const QList<std::shared_ptr<platform::SafariPage>>& pages, const QJsonValue& message);
    // A queued message and the whole queue table as the debug log shows them, secrets redacted.
    static QString shownMessage(const std::optional<QJsonValue>& message);
    QString shownQueues() const;

    platform::SafariHost& m_host;
    Clock& m_clock;
    QMMessageAdapter* m_adapter = nullptr;
    QMTabEvents* m_events = nullptr;

    QHash<QString, QList<std::optional<QJsonValue>>> m_messageQueue;
    QHash<QString, QDateTime> m_tabIdCache;
    QHash<QString, int> m_pendingDeletion;
    std::optional<QString> m_activePage;
    Timer* m_pruneTimer = nullptr;
    Timer* m_refreshTimer = nullptr;
    // Index order; entry i belongs to the tab whose host handle is m_tabHandles[i].
    QStringList m_tabs;
    QStringList m_tabHandles;
    bool m_tabsDirty = false;
    QDateTime m_lastCheckInRefreshTab;
    bool m_isRefreshTabReady = true;
};

} // namespace quillmar::safari
