#pragma once

#include <functional>
#include <memory>

#include <QHash>
#include <QString>

namespace quillmar::platform {
class SafariPage;
}

namespace quillmar::safari {

class QMTabInterface;

// Hands the typing focus to one tab at a time. Its table holds, per tab, the request that waits for
// the focus; granting it is the typing handlers' work, so nothing is granted yet.
class QMFocusManager {
public:
    using FocusHandler = std::function<void()>;

    void queue(const QString& tabId, FocusHandler handler) { m_emulateQueue.insert(tabId, std::move(handler)); }
    void releaseFocus(const QString& tabId) { m_emulateQueue.remove(tabId); }
    void releaseAllFocus() { m_emulateQueue.clear(); }
    // Grants the request waiting for `tab`, once the browser has made it the active tab.
    void runPendingFocus(platform::SafariPage& page, const QMTabInterface& tab);

    const QHash<QString, FocusHandler>& emulateQueue() const { return m_emulateQueue; }

private:
    QHash<QString, FocusHandler> m_emulateQueue;
};

} // namespace quillmar::safari
