#pragma once

#include <functional>
#include <memory>

#include <QHash>
#include <QList>
#include <QString>

namespace quillmar::platform {
class SafariPage;
}

namespace quillmar::safari {

class QMTabInterface;

// Hands the typing focus to one tab at a time. Its table holds, per tab, the one request that waits for
// the focus (a newer one replaces it); a request is granted once the browser has brought its tab to the
// front. Everything runs on the event loop's thread, so a grant in progress is only a flag: whatever
// asks the manager for anything meanwhile waits in line and is done, in order, when the grant is over.
class QMFocusManager {
public:
    using FocusHandler = std::function<void()>;

    QMFocusManager();
    ~QMFocusManager();

    // Stores `handler` as `tabId`'s waiting request; an empty handler removes the tab's request.
    void addFocusHandler(const QString& tabId, FocusHandler handler);
    void releaseFocus(const QString& tabId);
    void releaseAllFocus();
    // Runs `work` now, or in line after the grant in progress.
    void afterGrant(std::function<void()> work) { whenIdle(std::move(work)); }
    // Grants the request waiting for `tab`, once the browser has made the tab of `page` the active one.
    void runPendingFocus(std::shared_ptr<platform::SafariPage> page, const QMTabInterface& tab);

    const QHash<QString, FocusHandler>& emulateQueue() const { return m_emulateQueue; }
    bool isGranting() const { return m_granting; }
    // Requests that wait for the grant in progress to end.
    qsizetype waitingOperations() const { return m_waiting.size(); }

private:
    // What waits for the grant in progress: an operation, with the tab whose request it adds or grants.
    struct Waiting {
        std::function<void()> run;
        QString addedFor;
        QString grantFor;
    };

    // Runs `operation` now, or after the grant in progress.
    void whenIdle(std::function<void()> operation, const QString& addedFor = QString());
    void grant(const std::shared_ptr<platform::SafariPage>& page, const QString& tabId);
    void finishGrant(const QString& tabId, bool activated);

    QHash<QString, FocusHandler> m_emulateQueue;
    bool m_granting = false;
    QString m_grantingTab;
    QList<Waiting> m_waiting;
    // Browser completions that arrive after the manager is gone find this expired.
    std::shared_ptr<QMFocusManager*> m_self;
};

} // namespace quillmar::safari
