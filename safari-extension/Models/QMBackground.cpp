#include "safari-extension/Models/QMBackground.h"

#include <cstdio>

#include <QJsonArray>
#include <QUuid>

#include "base/QMLogger.h"
#include "core/Foundation/Clock.h"
#include "safari-extension/Models/ExtensionWire.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/MessageHandler/MHHelper.h"
#include "safari-extension/Models/QMExceptions.h"
#include "safari-extension/Models/QMLink.h"
#include "safari-extension/Models/QMStorage.h"
#include "safari-extension/Models/QMTabInterface.h"
#include "safari-extension/Models/QMURLParserHelper.h"
#include "safari-extension/Models/QMUtils.h"

namespace quillmar::safari {

namespace Wire = ExtensionWire;

static const QMLogger& backgroundLog()
{
    return QMLogger::autofill();
}

static QJsonObject makeStringsUsages()
{
    return { { "keys",
        QJsonObject {
            { "credWeb", QJsonObject { { "nameKey", "url" }, { "displayName", "Websites" } } },
            { "credAndroid", QJsonObject { { "nameKey", "prettyName" }, { "displayName", "Android Apps" } } },
        } } };
}

QMBackground::QMBackground(QMLink* websocketLink, QMMessageAdapter* adapter, QMTabManager& tabManager,
    platform::SafariHost& safari, QMURLParserHelper& urlParser, Clock& clock, QObject* parent)
    : QObject(parent)
    , websocket(websocketLink)
    , messageAdapter(adapter)
    , stringsUsages(makeStringsUsages())
    , m_tabManager(tabManager)
    , m_safari(safari)
    , m_urlParser(urlParser)
    , m_clock(clock)
    , m_printer([](const QString& line) {
        std::fputs((line + u'\n').toUtf8().constData(), stdout);
        std::fflush(stdout);
    })
{
    refreshContentTrigger = [this](bool reset, const QStringList& urls) { refreshContent(reset, urls); };
}

QMBackground::~QMBackground() = default;

void QMBackground::handleMessage(
    const QJsonValue& request, std::shared_ptr<QMTabInterface> tab, QMMessageAdapter::ResponseCallback sendResponse)
{
    const QString command = JSONValue::textValue(JSONValue::member(request, Wire::Command.toString()));
    // Every page message passes here with what the page read: the request is private, and composed only
    // when wanted; its command shows.
    if (backgroundLog().debugWanted()) {
        backgroundLog().debug(
            u"messageHandler: %{private}@ command: %{public}@", { JSONValue::redactedText(request), command });
    }
    if (auto handler = MHHelper::makeHandler(this, request, tab, command, sendResponse)) {
        handler->execute();
        return;
    }
    // A message no handler knows goes back to the tab's own scripts, whose reply answers it.
    if (messageAdapter) {
        messageAdapter->sendToPage(request, *tab, std::move(sendResponse));
    }
}

bool QMBackground::lock(const QString& tabId, const QString& url)
{
    QStringList urls = urlsConnected.value(tabId);
    backgroundLog().debug(u"QMBackground.cpp lock: LockedURLs: %{private}@", { urls.join(u", ") });
    if (urls.contains(url)) {
        return false;
    }
    urls.append(url);
    urlsConnected.insert(tabId, urls);
    return true;
}

void QMBackground::unlock(const QString& tabId, const std::optional<QString>& url)
{
    if (!url) {
        backgroundLog().debug(u"Unlocking tab:tabId: %{public}@", { tabId });
        urlsConnected.remove(tabId);
        return;
    }
    backgroundLog().debug(u"Unlocking tab:tabId: %{public}@ URL: %{private}@", { tabId, *url });
    if (auto it = urlsConnected.find(tabId); it != urlsConnected.end()) {
        it->removeOne(*url);
    }
}

void QMBackground::tabRemoved(const QMTabHandler& tab)
{
    const QString tabId = tab.tabId();
    requiresInteractionForAutoSubmit.remove(tabId);
    resetCredSubmittedOnPreviousPage.remove(tabId);
    credSubmittedOnPreviousPage.remove(tabId);
    usernameSubmittedOnPreviousPage.remove(tabId);
    rememberPasswordData.remove(tabId);
    releaseFocus(tabId);
    backgroundLog().debug(u"Unlocking tab:tabId: %{public}@", { tabId });
    urlsConnected.remove(tabId);
}

void QMBackground::setActivePage(const QMTabHandler& tab)
{
    const QString tabId = tab.tabId();
    backgroundLog().debug(u"New active page: tabId: %{public}@", { tabId });
    requiresInteractionForAutoSubmit.remove(tabId);
    if (urlsConnected.value(tabId).contains(QString())) {
        return;
    }
    QStringList entries;
    for (auto it = urlsConnected.cbegin(); it != urlsConnected.cend(); ++it) {
        entries.append(QStringLiteral("tabId: %1: [%2]").arg(it.key(), it.value().join(u", ")));
    }
    entries.sort();
    m_printer(u'[' + entries.join(u", ") + u']');
    connectedCanStart(false, { tabId }, { { Wire::ResetSecureData.toString(), false } });
}

void QMBackground::tabActivated(const QMTabHandler& tab)
{
    const QString tabId = tab.tabId();
    backgroundLog().debug(u"Tab Activated: tabId: %{public}@", { tabId });
    if (!urlsConnected.value(tabId).isEmpty()) {
        return;
    }
    connectedCanStart(false, { tabId }, { { Wire::ResetSecureData.toString(), false } });
}

void QMBackground::runQueuedAfterSubmitStart(const QMTabHandler& tab)
{
    if (const auto action = startProcessPageAfterSubmitQueue.value(tab.tabId())) {
        action();
    }
}

void QMBackground::setWebsocketAvailable(bool available)
{
    backgroundLog().debug(u"Websocket availible: %{public}@", { websocketAvailable });
    backgroundLog().debug(u"New Websocket state: %{public}@", { available });
    if (available == websocketAvailable) {
        return;
    }
    if (!available) {
        emulateLock.clear();
        focusManager.releaseAllFocus();
    }
    QStringList tabs = urlsConnected.keys();
    tabs.sort();
    connectedCanStart(true, tabs, { { Wire::ResetSecureData.toString(), true } });
    websocketAvailable = available;
}

void QMBackground::refreshContent(bool reset, const QStringList& urls)
{
    backgroundLog().debug(u"refreshContent: %{private}@", { urls.join(u',') });
    const QJsonObject data { { Wire::ResetSecureData.toString(), reset } };
    if (urls.isEmpty()) {
        QStringList tabs = urlsConnected.keys();
        tabs.sort();
        connectedCanStart(true, tabs, data);
        return;
    }
    for (const QString& url : urls) {
        const auto [sameSubdomain, sameSite] = tabsMatching(url);
        if (!sameSubdomain.isEmpty()) {
            connectedCanStart(false, sameSubdomain, data);
        } else if (!sameSite.isEmpty()) {
            connectedCanStart(false, sameSite, data);
        }
    }
}

std::pair<QStringList, QStringList> QMBackground::tabsMatching(const QString& url)
{
    // Every connected address of every tab is parsed here: the lines are built only when wanted.
    const bool tracing = backgroundLog().debugWanted();
    const auto traceParsing = [tracing](const QString& address, const QJsonObject& parsed) {
        if (tracing) {
            backgroundLog().debug(
                u"Parsing URL: %{private}@ Parsed: %{private}@", { address, JSONValue::redactedText(parsed) });
        }
    };
    const QJsonObject wanted = parseURLToJSON(url, m_urlParser);
    traceParsing(url, wanted);
    QStringList sameSubdomain;
    QStringList sameSite;
    QStringList tabs = urlsConnected.keys();
    tabs.sort();
    for (const QString& tabId : tabs) {
        for (const QString& connected : urlsConnected.value(tabId)) {
            const QJsonObject parsed = parseURLToJSON(connected, m_urlParser);
            traceParsing(connected, parsed);
            if (!parsedURLsMatch(wanted, parsed, false)) {
                continue;
            }
            if (JSONValue::textValue(wanted.value("subdomain")) == JSONValue::textValue(parsed.value("subdomain"))) {
                sameSubdomain.append(tabId);
            } else {
                sameSite.append(tabId);
            }
        }
    }
    return { sameSubdomain, sameSite };
}

void QMBackground::releaseFocus(const std::optional<QString>& tabId)
{
    // A release that comes while a grant is in progress applies after it, as the focus manager's own.
    if (!tabId) {
        focusManager.afterGrant([this] { emulateLock.clear(); });
        focusManager.releaseAllFocus();
        return;
    }
    backgroundLog().debug(u"Releasing focus for tab: tabId: %{public}@", { *tabId });
    focusManager.afterGrant([this, id = *tabId] { emulateLock.remove(id); });
    focusManager.releaseFocus(*tabId);
}

void QMBackground::runWhenPopupClosed(std::function<void()> work)
{
    if (!popupOpen) {
        work();
        runNextOnPopupClosedQueue();
        return;
    }
    // Run later through this same door, so it waits again if the popover has opened meanwhile.
    onPopupClosedQueue.append([this, work = std::move(work)] { runWhenPopupClosed(work); });
}

void QMBackground::runNextOnPopupClosedQueue()
{
    backgroundLog().debug(u"onPopupClosedQueue remaining: %{public}d", { onPopupClosedQueue.size() });
    if (onPopupClosedQueue.isEmpty()) {
        return;
    }
    const std::function<void()> next = onPopupClosedQueue.takeFirst();
    next();
}

QString QMBackground::addTimer(double interval, std::function<void()> block)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    Timer* timer = m_clock.createTimer(this);
    timer->setSingleShot(true);
    connect(timer, &Timer::timeout, this, std::move(block));
    timer->start(std::chrono::milliseconds(qint64(interval * 1000)));
    timerDict.insert(id, timer);
    return id;
}

void QMBackground::connectedCanStart(bool activeTab, const QStringList& tabIDs, const QJsonObject& data)
{
    backgroundLog().debug(
        u"%{public}@ connectedCanStart(activeTab:tabIDs:data:) %{public}d: tabIDs [%{public}@] data:%{private}@",
        { lastPathComponent(QStringLiteral(__FILE__)), __LINE__, tabIDs.join(u", "), JSONValue::redactedText(data) });
    Q_EMIT connectedCanStartRequested(activeTab, tabIDs, data);
    QJsonObject incoming = data;
    if (!cqStart.timerID.isEmpty()) {
        backgroundLog().debug(u"Existing query:  %{public}@", { cqStart.activeTab });
        backgroundLog().debug(u"Incoming query: %{public}@, [%{public}@]", { activeTab, tabIDs.join(u", ") });
        stopTimer(cqStart.timerID);
        cqStart.timerID.clear();
        // A reset asked for by any request of the batch stays asked for.
        if (JSONValue::boolValue(cqStart.data.value(Wire::ResetSecureData.toString()))) {
            incoming.insert(Wire::ResetSecureData.toString(), true);
        }
        for (const QString& tabId : tabIDs) {
            if (!cqStart.tabIDs.contains(tabId)) {
                cqStart.tabIDs.append(tabId);
            }
        }
        cqStart.activeTab = cqStart.activeTab || activeTab;
        cqStart.data = JSONValue::deepMerge(cqStart.data, incoming).toObject();
    } else {
        cqStart.activeTab = activeTab;
        cqStart.tabIDs = tabIDs;
        cqStart.data = incoming;
    }
    const QJsonValue timings = utils ? utils->resourceJSON(QMUtils::JSONFile::Timings) : QJsonValue();
    const double interval = JSONValue::numberValue(
        JSONValue::member(JSONValue::member(timings, QStringLiteral("buffers")), QStringLiteral("contentStartQueue")));
    cqStart.timerID = addTimer(interval / 1000, [this] { connectedStartTimerFired(); });
}

void QMBackground::connectedStartTimerFired()
{
    // The batch's timer has fired for good: it goes with the batch, or every restart would leave one.
    stopTimer(cqStart.timerID);
    const ConnectedStart batch = cqStart;
    cqStart = ConnectedStart {};
    sendConnectedCanStart(batch);
}

void QMBackground::sendConnectedCanStart(const ConnectedStart& batch)
{
    QJsonObject data { { QStringLiteral("options"), startData(std::nullopt, std::nullopt) } };
    data = JSONValue::deepMerge(data, batch.data).toObject();
    const QJsonObject message { { Wire::Command.toString(), QStringLiteral("connected-can-start") },
        { Wire::Data.toString(), data } };
    // Only the tabs the batch names start again, unless a request was for every tab.
    if (batch.activeTab) {
        m_tabManager.broadcast(message);
    } else {
        m_tabManager.broadcast(message, batch.tabIDs);
    }
}

QJsonObject QMBackground::startData(const std::optional<QString>& tabId, const std::optional<QJsonObject>& parsedURL)
{
    // A page's address is the user's: private in the stored log.
    backgroundLog().debug(
        u"545545: parsedURL: %{private}@", { parsedURL ? JSONValue::redactedText(*parsedURL) : QStringLiteral("nil") });
    if (!websocket) {
        return {};
    }
    QJsonObject accounts = websocket->accountsJSON();
    if (accounts.isEmpty()) {
        backgroundLog().debug(u"WARNING: Accounts is empty - %{public}@", { JSONValue::redactedText(accounts) });
    }
    QJsonObject data {
        { QStringLiteral("storageOptions"), storage ? storage->options() : QJsonValue(QMStorage::defaultOptions()) },
        { QStringLiteral("websocket"),
            QJsonObject {
                { QStringLiteral("nativeAppInstalled"), true },
                { QStringLiteral("available"), websocketAvailable },
                { QStringLiteral("authenticated"), websocket->authenticated() },
                { QStringLiteral("initString"), websocket->initString() },
                { QStringLiteral("pairedQuillmarsData"), websocket->pairedQuillmarsData() },
                { QStringLiteral("inRange"), !websocket->accountsInRangeJSON().isEmpty() },
                { QStringLiteral("accounts"), accounts },
            } },
    };
    if (!tabId) {
        return data;
    }
    data.insert(QStringLiteral("cachedUsername"), QJsonObject());
    data.insert(QStringLiteral("startVisible"), true);
    data.insert(QStringLiteral("queryOnlyEmailUsernames"), true);
    const QJsonArray searchExceptions = exceptions ? exceptions->searchExceptions(parsedURL) : QJsonArray();
    backgroundLog().debug(u"545545: tab: tabId: %{public}@ exceptions: %{private}@",
        { *tabId, JSONValue::redactedText(searchExceptions) });
    data.insert(QStringLiteral("searchExceptions"), searchExceptions);
    data.insert(
        QStringLiteral("requiresInteractionForAutoSubmit"), requiresInteractionForAutoSubmit.value(*tabId, false));
    data.insert(QStringLiteral("credSubmittedOnPreviousPage"), credSubmittedOnPreviousPage.value(*tabId, false));
    data.insert(
        QStringLiteral("usernameSubmittedOnPreviousPage"), usernameSubmittedOnPreviousPage.value(*tabId, false));
    data.insert(QStringLiteral("zoomFactor"), 1);
    // Every page's start passes here: its members are listed only when debug output is on.
    if (backgroundLog().debugWanted()) {
        forEachJSONEntry(data);
    }
    return data;
}

std::shared_ptr<QMTabInterface> QMBackground::tabObject(const QString& tabId)
{
    return std::make_shared<QMTabHandler>(tabId, &m_tabManager);
}

QJsonValue QMBackground::resourceJSON(QMUtils::JSONFile file) const
{
    return utils ? utils->resourceJSON(file) : QJsonValue(QJsonObject());
}

void QMBackground::stopTimer(const QString& id)
{
    if (const QPointer<Timer> timer = timerDict.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
}

QJsonValue QMBackground::mergeRememberPasswordData(const QString& tabId, const QJsonValue& data)
{
    // Each submitted member by name, its value private; a submission is walked only when debug output is on.
    if (backgroundLog().debugWanted()) {
        forEachJSONEntry(data);
    }
    std::shared_ptr<JSONWrapper> record = rememberPasswordData.value(tabId);
    // What the pages submitted: private in the stored log, passwords redacted wherever it goes.
    if (record) {
        backgroundLog().debug(u"Remember password data before merge for tab: tabId: %{public}@ data:%{private}@",
            { tabId, JSONValue::redactedText(record->data) });
    } else {
        backgroundLog().debug(u"Remember password data before merge for tab: tabId: %{public}@ data:", { tabId });
    }
    const bool hadRecord = bool(record);
    if (!record) {
        record = std::make_shared<JSONWrapper>(JSONWrapper { QJsonObject() });
        rememberPasswordData.insert(tabId, record);
    }
    const QJsonValue earlier = record->data;

    QStringList usernames;
    for (const QJsonValue& source : { earlier, data }) {
        const QJsonArray names = JSONValue::member(source, "usernames").toArray();
        for (const QJsonValue& name : names) {
            const QString text = JSONValue::textValue(name);
            if (!usernames.contains(text)) {
                usernames.append(text);
            }
        }
    }

    QJsonValue merged = JSONValue::deepMerge(data, earlier);
    if (merged.isObject()) {
        QJsonObject object = merged.toObject();
        object.insert("usernames", QJsonArray::fromStringList(usernames));
        for (const char* name : { "autofillData", "parsedURL" }) {
            const QJsonValue kept = JSONValue::member(earlier, QString::fromLatin1(name));
            if ((kept.isObject() && !kept.toObject().isEmpty()) || (kept.isArray() && !kept.toArray().isEmpty())) {
                // What a page's form held: private in the stored log.
                backgroundLog().debug(QString(QLatin1StringView(name) + u" is not empty: %{private}@"),
                    { JSONValue::redactedText(kept) });
                object.insert(QString::fromLatin1(name), kept);
            }
        }
        if (hadRecord) {
            // A page that submits no password (the username step of a sign-in) keeps the one
            // submitted before.
            const QJsonValue password = JSONValue::member(data, "password");
            if (!password.isUndefined() && !password.isNull() && password != QJsonValue(QString())) {
                object.insert("password", password);
            }
            object.insert("formTextContent",
                QString(JSONValue::textValue(JSONValue::member(earlier, "formTextContent")) + u'&'
                    + JSONValue::textValue(JSONValue::member(data, "formTextContent"))));
            for (const char* name :
                { "saveImmediately", "askAssociate", "forceAssociateUrl", "bypassIncorrectPasswordCheck" }) {
                const QString key = QString::fromLatin1(name);
                if (JSONValue::member(data, key) == QJsonValue(true)
                    || JSONValue::member(earlier, key) == QJsonValue(true)) {
                    object.insert(key, true);
                }
            }
            for (const char* name : { "matchUsernames", "autoUseSingleUsername" }) {
                const QString key = QString::fromLatin1(name);
                if (JSONValue::member(data, key) == QJsonValue(false)
                    || JSONValue::member(earlier, key) == QJsonValue(false)) {
                    object.insert(key, false);
                }
            }
        }
        merged = object;
    }
    record->data = merged;
    backgroundLog().debug(u"Remember password data after merge for tab: tabId: %{public}@ data:%{private}@",
        { tabId, JSONValue::redactedText(record->data) });
    return merged;
}

void QMBackground::startProcessPageAfterSubmitInterval(const QString& tabId)
{
    backgroundLog().debug(u"20192019: Starting process-page-after-submit interval tabId: %{public}@", { tabId });
    const std::shared_ptr<JSONWrapper> record = rememberPasswordData.value(tabId);
    if (!record) {
        // Nothing was submitted in the tab, so nothing could ever end such a poll.
        return;
    }
    stopTimer(JSONValue::textValue(JSONValue::member(record->data, "sendProcessPageAfterSubmitInterval")));
    const double interval
        = JSONValue::numberValue(JSONValue::member(
              JSONValue::member(resourceJSON(QMUtils::JSONFile::Timings), "intervals"), "sendProcessPageAfterSubmit"))
        / 1000;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (record->data.isObject()) {
        QJsonObject data = record->data.toObject();
        data.insert("sendProcessPageAfterSubmitInterval", id);
        record->data = data;
    }
    const QDateTime deadline = m_clock.now().addDuration(AfterSubmitPollLimit);
    Timer* timer = m_clock.createTimer(this);
    timer->setSingleShot(false);
    connect(timer, &Timer::timeout, this, [this, id, tabId, record, interval, deadline] {
        // The offer ended or the tab went: its record is no longer the tab's. Or nobody answers.
        if (rememberPasswordData.value(tabId) != record || m_clock.now() >= deadline) {
            backgroundLog().debug(u"20192019: Clear interval %{public}@", { id });
            stopTimer(id);
            return;
        }
        sendProcessPageAfterSubmit(id, tabId, record, interval);
    });
    timer->start(std::chrono::milliseconds(qint64(interval * 1000)));
    timerDict.insert(id, timer);
}

void QMBackground::sendProcessPageAfterSubmit(
    const QString& timerID, const QString& tabId, const std::shared_ptr<JSONWrapper>& data, double interval)
{
    backgroundLog().debug(
        u"20192019: sendProcessPageAfterSubmitInterval interval: %{public}@, timerID: %{public}@, tab: tabId: "
        u"%{public}@",
        { interval, timerID, tabId });
    if (!messageAdapter) {
        return;
    }
    const auto copied = [&data](const char* name) {
        const QJsonValue value = JSONValue::member(data->data, QString::fromLatin1(name));
        return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
    };
    const QJsonObject message {
        { Wire::Command.toString(), Wire::ProcessPageAfterSubmit.toString() },
        { Wire::Data.toString(),
            QJsonObject {
                { "bypassIncorrectPasswordCheck", copied("bypassIncorrectPasswordCheck") },
                { "formTextContent", copied("formTextContent") },
                { "url", copied("url") },
            } },
    };
    messageAdapter->sendToPage(message, *tabObject(tabId));
}

} // namespace quillmar::safari
