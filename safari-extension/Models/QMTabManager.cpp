#include "safari-extension/Models/QMTabManager.h"

#include <QJsonObject>
#include <QUuid>

#include "base/QMLogger.h"
#include "core/Foundation/Clock.h"
#include "platform/Safari/SafariHost.h"
#include "safari-extension/Models/ExtensionWire.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMMessageAdapter.h"
#include "safari-extension/Models/QMTabInterface.h"

namespace quillmar::safari {

namespace Wire = ExtensionWire;

static const QMLogger& tabLog()
{
    return QMLogger::autofill();
}

// A list of identifiers as the log shows a list, empty brackets for none.
static QString shownTabs(const QStringList& tabIds)
{
    return u'[' + tabIds.join(u", ") + u']';
}

QMTabManager::QMTabManager(platform::SafariHost& host, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_clock(clock)
    , m_lastCheckInRefreshTab(clock.now())
{
    m_refreshTimer = m_clock.createTimer(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(std::chrono::milliseconds(RefreshSpacingMs));
    connect(m_refreshTimer, &Timer::timeout, this, [this] { refreshTabs(false); });
}

QMTabManager::~QMTabManager() = default;

void QMTabManager::start()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshTabs(false);
            startPruneTimer();
        },
        Qt::QueuedConnection);
}

void QMTabManager::startPruneTimer()
{
    if (m_pruneTimer) {
        return;
    }
    m_pruneTimer = m_clock.createTimer(this);
    connect(m_pruneTimer, &Timer::timeout, this, &QMTabManager::pruneDeadPages);
    m_pruneTimer->start(std::chrono::milliseconds(PruneTimeMs));
}

void QMTabManager::queueMessage(const std::optional<QJsonValue>& message, const QString& tabId)
{
    m_messageQueue[tabId].append(message);
}

void QMTabManager::dispatchQueuedMessages(platform::SafariPage& page, const QJsonValue& request)
{
    const QString tabId = JSONValue::textValue(JSONValue::member(request, Wire::TabId.toString()));
    m_tabIdCache.insert(tabId, m_clock.now());
    m_pendingDeletion.remove(tabId);
    if (m_messageQueue.isEmpty()) {
        return;
    }
    // Every page polls several times a second: the lines below are built only while debug output is on.
    const bool logging = tabLog().debugWanted();
    const auto queue = m_messageQueue.find(tabId);
    if (queue == m_messageQueue.end()) {
        if (logging) {
            tabLog().debug(u"No messages for tabId: %{public}@ messages: %{private}@", { tabId, shownQueues() });
        }
        return;
    }
    const QList<std::optional<QJsonValue>> messages = std::exchange(*queue, {});
    for (const std::optional<QJsonValue>& message : messages) {
        const QString name
            = message ? JSONValue::textValue(JSONValue::member(*message, Wire::Message.toString())) : QString();
        const bool isDictionary = message && message->isObject();
        if (logging) {
            const QString shown = shownMessage(message);
            tabLog().debug(u"Dispatching Message: %{private}@ to name: %{public}@ msgDict: %{private}@",
                { shown, name, isDictionary ? shown : QStringLiteral("nil") });
        }
        page.dispatchMessageToScript(
            name, isDictionary ? std::optional<QJsonObject>(message->toObject()) : std::nullopt);
    }
}

QString QMTabManager::shownMessage(const std::optional<QJsonValue>& message)
{
    if (!message) {
        return QStringLiteral("nil");
    }
    // An envelope carries its message as JSON text: the secrets in that text are hidden as well.
    QJsonValue shown = *message;
    const QJsonValue inner = JSONValue::member(shown, Wire::ActualMessage.toString());
    if (inner.isString()) {
        const QJsonValue parsed = JSONValue::parse(inner.toString());
        if (parsed.isObject() || parsed.isArray()) {
            QJsonObject envelope = shown.toObject();
            envelope.insert(Wire::ActualMessage.toString(), JSONValue::redactedText(parsed));
            shown = envelope;
        }
    }
    return JSONValue::redactedText(shown);
}

QString QMTabManager::shownQueues() const
{
    QStringList entries;
    for (auto it = m_messageQueue.cbegin(); it != m_messageQueue.cend(); ++it) {
        QStringList messages;
        for (const std::optional<QJsonValue>& message : *it) {
            messages.append(shownMessage(message));
        }
        entries.append(it.key() + QStringLiteral(": [") + messages.join(QStringLiteral(", ")) + QLatin1Char(']'));
    }
    return QLatin1Char('[') + entries.join(QStringLiteral(", ")) + QLatin1Char(']');
}

bool QMTabManager::setTabId(const QString& tabId, qint64 index)
{
    if (index < 0 || index >= m_tabs.size()) {
        return false;
    }
    m_tabs[index] = tabId;
    return true;
}

void QMTabManager::setActivePage(const QString& tabId)
{
    if (tabId.isEmpty() || m_activePage == tabId) {
        return;
    }
    m_activePage = tabId;
    if (m_events) {
        const QMTabHandler tab(tabId, this);
        m_events->tabActivated(tab);
        m_events->setActivePage(tab);
    }
}

void QMTabManager::broadcast(const QJsonValue& message)
{
    broadcast(message, m_tabIdCache.keys());
}

void QMTabManager::broadcast(const QJsonValue& message, const QStringList& tabIds)
{
    const QDateTime now = m_clock.now();
    QStringList stale;
    for (auto it = m_tabIdCache.cbegin(); it != m_tabIdCache.cend(); ++it) {
        if (!tabIds.contains(it.key())) {
            continue;
        }
        if (it.value().msecsTo(now) < BroadcastMaxAgeMs) {
            QMTabHandler tab(it.key(), this);
            if (m_adapter) {
                m_adapter->sendToPage(message, tab);
            }
        } else {
            stale.append(it.key());
        }
    }
    for (const QString& tabId : stale) {
        m_tabIdCache.remove(tabId);
    }
}

void QMTabManager::refreshTabs(bool force)
{
    const QDateTime now = m_clock.now();
    if (force) {
        if (!m_isRefreshTabReady) {
            return;
        }
        m_tabsDirty = true;
    } else if (m_lastCheckInRefreshTab.msecsTo(now) < RefreshSpacingMs) {
        return;
    }
    m_isRefreshTabReady = false;
    m_lastCheckInRefreshTab = now;

    // Every window's tabs, in window order; the cycle goes on once the last window has answered.
    QPointer<QMTabManager> self = this;
    m_host.getAllWindows([self](QList<std::shared_ptr<platform::SafariWindow>> windows) {
        if (!self) {
            return;
        }
        if (windows.isEmpty()) {
            self->afterTabCount({});
            return;
        }
        struct Count {
            QList<TabList> perWindow;
            qsizetype remaining = 0;
        };
        auto count = std::make_shared<Count>();
        count->perWindow.resize(windows.size());
        count->remaining = windows.size();
        for (qsizetype i = 0; i < windows.size(); ++i) {
            windows[i]->getAllTabs([self, count, i](TabList tabs) {
                count->perWindow[i] = std::move(tabs);
                if (--count->remaining == 0 && self) {
                    TabList all;
                    for (const TabList& window : count->perWindow) {
                        all += window;
                    }
                    self->afterTabCount(all);
                }
            });
        }
    });
}

void QMTabManager::afterTabCount(const TabList& tabs)
{
    QStringList handles;
    for (const auto& tab : tabs) {
        handles.append(tab->handle());
    }
    const bool changed = handles != m_tabHandles;
    if (changed || m_tabsDirty) {
        if (changed) {
            generateTabIds(tabs);
        }
        m_tabsDirty = false;
        assignTabIndexes(tabs);
    }
    scheduleRefresh();
    m_isRefreshTabReady = true;
}

void QMTabManager::generateTabIds(const TabList& tabs)
{
    // A tab the host still reports keeps its identifier, so its queue and per-tab state survive other
    // tabs opening and closing; only tabs seen for the first time get new ones.
    tabLog().debug(u"14891489: Generating UUIDs. Old Tabs: %{public}@", { shownTabs(m_tabs) });
    QHash<QString, QString> known;
    for (qsizetype i = 0; i < m_tabHandles.size() && i < m_tabs.size(); ++i) {
        known.insert(m_tabHandles[i], m_tabs[i]);
    }
    const QDateTime now = m_clock.now();
    m_tabs.clear();
    m_tabHandles.clear();
    for (const auto& tab : tabs) {
        QString tabId = known.value(tab->handle());
        if (tabId.isEmpty()) {
            tabId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            m_tabIdCache.insert(tabId, now);
        } else if (!m_tabIdCache.contains(tabId)) {
            m_tabIdCache.insert(tabId, now);
        }
        m_tabs.append(tabId);
        m_tabHandles.append(tab->handle());
    }
    tabLog().debug(u"14891489: Finished generating UUIDs. New Tabs: %{public}@", { shownTabs(m_tabs) });
}

void QMTabManager::assignTabIndexes(const TabList& tabs)
{
    for (qsizetype i = 0; i < tabs.size() && i < m_tabs.size(); ++i) {
        tabLog().debug(u"14891489: Assigning Tab Index: %{public}d UUID: %{public}@", { i, m_tabs[i] });
        const QJsonObject message {
            { Wire::MessageID.toString(), Wire::SetId.toString() },
            { Wire::Index.toString(), qint64(i) },
            { Wire::TabId.toString(), m_tabs[i] },
        };
        tabs[i]->getPages(
            [message](QList<std::shared_ptr<platform::SafariPage>> pages) { sendToPages(pages, message); });
    }
}

void QMTabManager::scheduleRefresh()
{
    m_refreshTimer->start();
}

void QMTabManager::askActiveTabForId()
{
    m_host.getActiveWindow([](std::shared_ptr<platform::SafariWindow> window) {
        if (!window) {
            return;
        }
        window->getActiveTab([](std::shared_ptr<platform::SafariTab> tab) {
            if (!tab) {
                return;
            }
            tab->getPages([](QList<std::shared_ptr<platform::SafariPage>> pages) {
                sendToPages(pages, QJsonObject { { Wire::MessageID.toString(), Wire::GetId.toString() } });
            });
        });
    });
}

void QMTabManager::pruneDeadPages()
{
    const QDateTime now = m_clock.now();
    refreshTabs(false);
    askActiveTabForId();

    QStringList dead;
    bool someStale = false;
    for (auto it = m_tabIdCache.cbegin(); it != m_tabIdCache.cend(); ++it) {
        if (it.value().msecsTo(now) < StaleAfterMs) {
            continue;
        }
        const int count = m_pendingDeletion.value(it.key()) + 1;
        tabLog().debug(u"14891489: tabId: %{public}@ hasn't checked in, count: %{public}d", { it.key(), count });
        if (count >= DeletePruneTicks) {
            dead.append(it.key());
        }
        m_pendingDeletion.insert(it.key(), count);
        someStale = true;
    }
    if (someStale) {
        m_tabsDirty = true;
    }
    for (const QString& tabId : dead) {
        tabLog().debug(u"Pruning dead page, creating page: %{public}@", { tabId });
        const QMTabHandler tab(tabId, this);
        tabLog().debug(u"Successfully created page: %{public}@ hash:%{public}d", { tabId, qHash(tab.tabId()) });
        if (m_events) {
            m_events->runQueuedAfterSubmitStart(tab);
            m_events->tabRemoved(tab);
        }
        tabLog().debug(u"Removing page: %{public}@", { tabId });
        m_pendingDeletion.remove(tabId);
        m_tabIdCache.remove(tabId);
        // Nobody polls for a dead page's messages, nor answers the requests it was sent.
        m_messageQueue.remove(tabId);
        if (m_adapter) {
            m_adapter->forgetTab(tabId);
        }
        tabLog().debug(u"Successfully removed page: %{public}@", { tabId });
        resetCheckIns(m_tabs);
    }
}

void QMTabManager::resetCheckIns(const QStringList& tabIds)
{
    const QDateTime now = m_clock.now();
    for (const QString& tabId : tabIds) {
        m_tabIdCache.insert(tabId, now);
    }
}

void QMTabManager::sendToPages(const QList<std::shared_ptr<platform::SafariPage>>& pages, const QJsonValue& message)
{
    for (const auto& page : pages) {
        page->dispatchMessageToScript(Wire::MessageName.toString(),
            message.isObject() ? std::optional<QJsonObject>(message.toObject()) : std::nullopt);
    }
}

} // namespace quillmar::safari
