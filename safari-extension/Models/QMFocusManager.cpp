#include "safari-extension/Models/QMFocusManager.h"

#include "base/QMLogger.h"
#include "platform/Safari/SafariHost.h"
#include "safari-extension/Models/QMTabInterface.h"

namespace quillmar::safari {

static const QMLogger& focusLog()
{
    return QMLogger::autofill();
}

QMFocusManager::QMFocusManager()
    : m_self(std::make_shared<QMFocusManager*>(this))
{
}

QMFocusManager::~QMFocusManager() = default;

void QMFocusManager::whenIdle(std::function<void()> operation, const QString& addedFor)
{
    if (m_granting) {
        m_waiting.append({ std::move(operation), addedFor, QString() });
        return;
    }
    operation();
}

void QMFocusManager::addFocusHandler(const QString& tabId, FocusHandler handler)
{
    whenIdle(
        [this, tabId, handler = std::move(handler)] {
            focusLog().debug(u"Adding focus handler for tab: tabId: %{public}@", { tabId });
            if (handler) {
                m_emulateQueue.insert(tabId, handler);
            } else {
                m_emulateQueue.remove(tabId);
            }
        },
        tabId);
}

void QMFocusManager::releaseFocus(const QString& tabId)
{
    whenIdle([this, tabId] { m_emulateQueue.remove(tabId); });
}

void QMFocusManager::releaseAllFocus()
{
    whenIdle([this] {
        // The pending handlers, by the tab each waits for.
        QStringList pending;
        for (auto it = m_emulateQueue.cbegin(); it != m_emulateQueue.cend(); ++it) {
            pending.append(it.key() + u": (Function)");
        }
        pending.sort();
        focusLog().debug(u"Releasing all focus: %{public}@", { QString(u'[' + pending.join(u", ") + u']') });
        m_emulateQueue.clear();
    });
}

void QMFocusManager::runPendingFocus(std::shared_ptr<platform::SafariPage> page, const QMTabInterface& tab)
{
    const QString tabId = tab.tabId();
    if (!m_granting) {
        grant(page, tabId);
        return;
    }
    // A request added during this grant, or one that waited beside it, is granted after it, in turn.
    // The tab's pages poll all along: one grant in line per request is enough.
    bool wanted = m_emulateQueue.contains(tabId) && tabId != m_grantingTab;
    for (auto it = m_waiting.crbegin(); it != m_waiting.crend(); ++it) {
        if (it->grantFor == tabId) {
            wanted = false;
            break;
        }
        if (it->addedFor == tabId) {
            wanted = true;
            break;
        }
    }
    if (wanted) {
        m_waiting.append({ [this, page = std::move(page), tabId] { grant(page, tabId); }, QString(), tabId });
    }
}

void QMFocusManager::grant(const std::shared_ptr<platform::SafariPage>& page, const QString& tabId)
{
    if (m_emulateQueue.isEmpty() || !m_emulateQueue.contains(tabId) || !page) {
        return;
    }
    m_granting = true;
    m_grantingTab = tabId;
    const std::weak_ptr<QMFocusManager*> self = m_self;
    page->getContainingTab([self, tabId](std::shared_ptr<platform::SafariTab> safariTab) {
        if (self.expired()) {
            return;
        }
        QMFocusManager* manager = *self.lock();
        if (!safariTab) {
            // The page has no tab any more: nothing can be brought to the front for it.
            manager->finishGrant(tabId, false);
            return;
        }
        safariTab->activate([self, tabId] {
            if (const auto alive = self.lock()) {
                (*alive)->finishGrant(tabId, true);
            }
        });
    });
}

void QMFocusManager::finishGrant(const QString& tabId, bool activated)
{
    if (activated) {
        if (const FocusHandler handler = m_emulateQueue.value(tabId)) {
            handler();
        }
    }
    m_emulateQueue.remove(tabId);
    m_granting = false;
    m_grantingTab.clear();
    while (!m_granting && !m_waiting.isEmpty()) {
        const Waiting next = m_waiting.takeFirst();
        next.run();
    }
}

} // namespace quillmar::safari
