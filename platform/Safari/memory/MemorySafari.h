#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include "platform/Safari/SafariHost.h"

namespace quillmar::platform {

class SafariExtensionEntry;

// A browser kept in memory: windows of tabs of pages with addresses. Scripts and tests build it, post
// messages as a page, and read what the extension dispatched, activated and opened. Completions come on
// a later turn of the event loop; `holdCompletions` keeps them until `releaseCompletions`.
class MemorySafari : public QObject, public SafariHost {
    Q_OBJECT

public:
    struct Dispatch {
        QString page;
        QString name;
        std::optional<QJsonObject> userInfo;
    };

    explicit MemorySafari(QObject* parent = nullptr);
    ~MemorySafari() override;

    // Building; each returns the new object's handle. A new window becomes the active one; a new tab
    // becomes its window's active tab.
    QString addWindow();
    QString addTab(const QString& window, const QUrl& url);
    // Another page (a frame) of a tab; a tab starts with one page.
    QString addPage(const QString& tab, const QUrl& url);
    void navigate(const QString& tab, const QUrl& url);
    void closeTab(const QString& tab);
    void closeWindow(const QString& window);
    void setActiveWindow(const QString& window);
    void setActiveTab(const QString& tab);

    QStringList windows() const;
    QStringList tabs(const QString& window) const;
    QStringList pages(const QString& tab) const;
    QUrl pageUrl(const QString& page) const;
    QString tabOfPage(const QString& page) const;
    QString activeTab() const;

    // The extension side that page messages and toolbar events reach.
    void setEntry(SafariExtensionEntry* entry) { m_entry = entry; }
    // Delivers a message from `page`'s scripts (at once, as the browser would on its own turn).
    void postMessage(const QString& page, const QString& name, const std::optional<QJsonObject>& userInfo);
    void selectContextMenuItem(const QString& page, const QString& command);
    std::shared_ptr<SafariPage> page(const QString& page);
    std::shared_ptr<SafariWindow> window(const QString& window);

    // Who finishes a tab's activation: it gets the tab and calls `done` once the tab can take input.
    // Without one an activation completes on its own.
    using ActivationHandler = std::function<void(const QString& tab, std::function<void()> done)>;
    void setActivationHandler(ActivationHandler handler) { m_activationHandler = std::move(handler); }

    void holdCompletions(bool hold) { m_hold = hold; }
    int heldCompletions() const { return int(m_held.size()); }
    void releaseCompletions();

    // What the extension did, oldest first.
    QList<Dispatch> dispatches;
    QStringList activations;
    QList<QUrl> openedWindows;

    void getAllWindows(std::function<void(QList<std::shared_ptr<SafariWindow>>)> completion) override;
    void getActiveWindow(std::function<void(std::shared_ptr<SafariWindow>)> completion) override;
    void openWindow(const QUrl& url, std::function<void(std::shared_ptr<SafariWindow>)> completion) override;

Q_SIGNALS:
    // The extension dispatched a message to a page's scripts.
    void dispatched(const QString& page, const QString& name, const QJsonObject& userInfo);
    // Windows, tabs, pages or the active tab changed.
    void changed();

private:
    friend class MemorySafariWindow;
    friend class MemorySafariTab;
    friend class MemorySafariPage;

    struct Page {
        QString handle;
        QUrl url;
    };
    struct Tab {
        QString handle;
        QList<Page> pages;
    };
    struct Window {
        QString handle;
        QList<Tab> tabs;
        QString activeTab;
    };

    void complete(std::function<void()> action);
    Window* findWindow(const QString& handle);
    Tab* findTab(const QString& handle, Window** window = nullptr);
    std::shared_ptr<SafariTab> tabObject(const QString& handle);
    void recordDispatch(const QString& page, const QString& name, const std::optional<QJsonObject>& userInfo);

    QList<Window> m_windows;
    QString m_activeWindow;
    SafariExtensionEntry* m_entry = nullptr;
    ActivationHandler m_activationHandler;
    bool m_hold = false;
    QList<std::function<void()>> m_held;
    int m_nextHandle = 1;
};

} // namespace quillmar::platform
