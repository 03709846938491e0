#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "safari-extension/Models/QMFocusManager.h"
#include "safari-extension/Models/QMLicenseAgreement.h"
#include "safari-extension/Models/QMMessageAdapter.h"
#include "safari-extension/Models/QMTabManager.h"
#include "safari-extension/Models/QMUtils.h"

namespace quillmar {
class Clock;
class Timer;
namespace platform {
class SafariHost;
}
} // namespace quillmar

namespace quillmar::safari {

class QMExceptions;
class QMLink;
class QMStorage;
class QMTabInterface;
class QMUtils;
class QMURLParserHelper;

// A reference box around one JSON value, so that work which captured a tab's box sees later changes.
struct JSONWrapper {
    QJsonValue data;
};

// The extension's state between page messages, per tab (keyed by the tab's identifier), and the
// dispatch of every page message the entry does not answer itself to its handler.
class QMBackground : public QObject, public QMTabEvents {
    Q_OBJECT

public:
    // The starts of page content asked for within one short interval, sent as one message when it
    // passes; an empty `timerID` means that none is pending.
    struct ConnectedStart {
        QString timerID;
        bool activeTab = false;
        QStringList tabIDs;
        QJsonObject data;
    };

    QMBackground(QMLink* websocket, QMMessageAdapter* messageAdapter, QMTabManager& tabManager,
        platform::SafariHost& safari, QMURLParserHelper& urlParser, Clock& clock, QObject* parent = nullptr);
    ~QMBackground() override;

    void handleMessage(const QJsonValue& request, std::shared_ptr<QMTabInterface> tab,
        QMMessageAdapter::ResponseCallback sendResponse);

    // True when `url` was newly locked for the tab.
    bool lock(const QString& tabId, const QString& url);
    // Without a URL the tab's whole list goes.
    void unlock(const QString& tabId, const std::optional<QString>& url);

    void tabRemoved(const QMTabHandler& tab) override;
    void setActivePage(const QMTabHandler& tab) override;
    void tabActivated(const QMTabHandler& tab) override;
    void runQueuedAfterSubmitStart(const QMTabHandler& tab) override;

    void setWebsocketAvailable(bool available);
    void refreshContent(bool reset, const QStringList& urls);
    // The tabs with a connected page on `url`'s site: those on the same host first, then the others;
    // a tab is listed once for each of its pages that matched.
    std::pair<QStringList, QStringList> tabsMatching(const QString& url);
    // Without a tab every tab's focus goes.
    void releaseFocus(const std::optional<QString>& tabId);
    void runWhenPopupClosed(std::function<void()> work);
    void runNextOnPopupClosedQueue();
    // Runs `block` once after `interval` seconds; the timer stays in `timerDict` under the returned id.
    QString addTimer(double interval, std::function<void()> block);
    bool licenseAgreementPending() const { return !licenseAgreement || !licenseAgreement->isAccepted(); }
    void connectedCanStart(bool activeTab, const QStringList& tabIDs, const QJsonObject& data);
    void connectedStartTimerFired();
    void sendConnectedCanStart(const ConnectedStart& batch);
    // What a page script starts with: the options and the link's state, and for a tab its exceptions and
    // what its previous page left. Empty without a link.
    QJsonObject startData(const std::optional<QString>& tabId, const std::optional<QJsonObject>& parsedURL);

    // Merges a submitted form into the tab's remember-password record; the merged data.
    QJsonValue mergeRememberPasswordData(const QString& tabId, const QJsonValue& data);
    // Starts polling the tab's pages for their after-submit answers, in place of the record's earlier
    // poll. A tab without a record is not polled.
    void startProcessPageAfterSubmitInterval(const QString& tabId);
    void sendProcessPageAfterSubmit(
        const QString& timerID, const QString& tabId, const std::shared_ptr<JSONWrapper>& data, double interval);
    // Stops and forgets the timer listed under `id`, if there is one.
    void stopTimer(const QString& id);
    // The tab, as the target of messages for its page.
    std::shared_ptr<QMTabInterface> tabObject(const QString& tabId);
    // A shipped JSON file; an empty object without the files.
    QJsonValue resourceJSON(QMUtils::JSONFile file) const;

    // Where the lines the extension prints go (standard output by default).
    void setPrinter(std::function<void(const QString&)> printer) { m_printer = std::move(printer); }

    platform::SafariHost& safari() const { return m_safari; }
    QMTabManager& tabManager() const { return m_tabManager; }
    QMURLParserHelper& urlParser() const { return m_urlParser; }

Q_SIGNALS:
    // Each request to start page content, before it joins the pending batch.
    void connectedCanStartRequested(bool activeTab, const QStringList& tabIDs, const QJsonObject& data);

public:
    // An after-submit poll that never hears from every page ends after this long; the record stays
    // for a later submit.
    static constexpr std::chrono::minutes AfterSubmitPollLimit { 2 };

    // The state the handlers share, by the names they use.
    QMLink* websocket;
    QMMessageAdapter* messageAdapter;
    QMFocusManager focusManager;
    QHash<QString, QPointer<Timer>> timerDict;
    std::function<void(bool, const QStringList&)> refreshContentTrigger;
    bool websocketAvailable = true;
    QHash<QString, QStringList> urlsConnected;
    QHash<QString, QHash<QString, bool>> processPageAfterSubmitLock;
    QHash<QString, bool> processRememberPasswordLock;
    QHash<QString, std::shared_ptr<JSONWrapper>> rememberPasswordData;
    QHash<QString, QJsonValue> nextPageDataCache;
    QHash<QString, std::function<void()>> startProcessPageAfterSubmitQueue;
    QHash<QString, bool> usernameSubmittedOnPreviousPage;
    QHash<QString, QJsonValue> credSubmittedOnPreviousPage;
    QHash<QString, bool> resetCredSubmittedOnPreviousPage;
    ConnectedStart cqStart;
    // Where the options and the website exceptions come from; the defaults and none without them.
    QMStorage* storage = nullptr;
    QMExceptions* exceptions = nullptr;
    QMLicenseAgreement* licenseAgreement = nullptr;
    // The bundle's timings; an interval it lacks is 0.
    QMUtils* utils = nullptr;
    bool popupOpen = false;
    QList<std::function<void()>> onPopupClosedQueue;
    QHash<QString, bool> oneTimeAuth;
    QHash<QString, bool> emulateLock;
    QHash<QString, bool> requiresInteractionForAutoSubmit;
    // For each credential kind, the usage member that names an entry and its heading.
    const QJsonObject stringsUsages;

private:
    QMTabManager& m_tabManager;
    platform::SafariHost& m_safari;
    QMURLParserHelper& m_urlParser;
    Clock& m_clock;
    std::function<void(const QString&)> m_printer;
};

} // namespace quillmar::safari
