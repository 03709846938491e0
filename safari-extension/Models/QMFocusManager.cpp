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

void QMFocusManager::whenIdle(std::function<void()> operation)
{
    if (m_granting) {
        m_waiting.append(std::move(operation));
        return;
    }
    operation();
}

void QMFocusManager::addFocusHandler(const QString& tabId, FocusHandler handler)
{
    whenIdle([this, tabId, handler = std::move(handler)] {
        focusLog().debug(u"Adding focus handler for tab: tabId: %{public}@", { tabId });
        if (handler) {
            m_emulateQueue.insert(tabId, handler);
        } else {
            m_emulateQueue.remove(tabId);
        }
    });
}

void QMFocusManager::releaseFocus(const QString& tabId)
{
    whenIdle([this, tabId] { m_emulateQueue.remove(tabId); });
}

void QMFocusManager::releaseAllFocus()
{
    whenIdle([this] {
        focusLog().debug(u"Releasing all focus: %{public}d", { int(m_emulateQueue.size()) });
        m_emulateQueue.clear();
    });
}

void QMFocusManager::runPendingFocus(std::shared_ptr<platform::SafariPage> page, const QMTabInterface& tab)
{
    const QString tabId = tab.tabId();
    if (m_granting) {
        // A request added during this grant is granted after it, in turn.
        m_waiting.append([this, page = std::move(page), tabId] { grant(page, tabId); });
        return;
    }
    grant(page, tabId);
}

void QMFocusManager::grant(const std::shared_ptr<platform::SafariPage>& page, const QString& tabId)
{
    if (m_emulateQueue.isEmpty() || !m_emulateQueue.contains(tabId) || !page) {
        return;
    }
    m_granting = true;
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
    while (!m_granting && !m_waiting.isEmpty()) {
        const std::function<void()> next = m_waiting.takeFirst();
        next();
    }
}

} // namespace quillmar::safari
