#include "platform/Safari/memory/MemorySafari.h"

#include <QPointer>

#include "platform/Safari/SafariExtensionEntry.h"

namespace quillmar::platform {

class MemorySafariPage : public SafariPage {
public:
    MemorySafariPage(MemorySafari* safari, QString handle)
        : m_safari(safari)
        , m_handle(std::move(handle))
    {
    }

    void dispatchMessageToScript(const QString& name, const std::optional<QJsonObject>& userInfo) override
    {
        if (m_safari) {
            m_safari->recordDispatch(m_handle, name, userInfo);
        }
    }
    void getContainingTab(std::function<void(std::shared_ptr<SafariTab>)> completion) override
    {
        if (!m_safari) {
            return;
        }
        QPointer<MemorySafari> safari = m_safari;
        m_safari->complete([safari, handle = m_handle, completion = std::move(completion)] {
            completion(safari ? safari->tabObject(safari->tabOfPage(handle)) : nullptr);
        });
    }

private:
    QPointer<MemorySafari> m_safari;
    QString m_handle;
};

class MemorySafariTab : public SafariTab {
public:
    MemorySafariTab(MemorySafari* safari, QString handle)
        : m_safari(safari)
        , m_handle(std::move(handle))
    {
    }

    QString handle() const override { return m_handle; }
    void getPages(std::function<void(QList<std::shared_ptr<SafariPage>>)> completion) override
    {
        if (!m_safari) {
            return;
        }
        QPointer<MemorySafari> safari = m_safari;
        m_safari->complete([safari, handle = m_handle, completion = std::move(completion)] {
            QList<std::shared_ptr<SafariPage>> pages;
            if (safari) {
                for (const QString& page : safari->pages(handle)) {
                    pages.append(safari->page(page));
                }
            }
            completion(pages);
        });
    }
    void activate(std::function<void()> completion) override
    {
        if (!m_safari) {
            return;
        }
        m_safari->activations.append(m_handle);
        m_safari->setActiveTab(m_handle);
        QPointer<MemorySafari> safari = m_safari;
        m_safari->complete([safari, handle = m_handle, completion = std::move(completion)]() mutable {
            if (safari && safari->m_activationHandler) {
                safari->m_activationHandler(handle, std::move(completion));
                return;
            }
            completion();
        });
    }

private:
    QPointer<MemorySafari> m_safari;
    QString m_handle;
};

class MemorySafariWindow : public SafariWindow {
public:
    MemorySafariWindow(MemorySafari* safari, QString handle)
        : m_safari(safari)
        , m_handle(std::move(handle))
    {
    }

    void getAllTabs(std::function<void(QList<std::shared_ptr<SafariTab>>)> completion) override
    {
        if (!m_safari) {
            return;
        }
        QPointer<MemorySafari> safari = m_safari;
        m_safari->complete([safari, handle = m_handle, completion = std::move(completion)] {
            QList<std::shared_ptr<SafariTab>> tabs;
            if (safari) {
                for (const QString& tab : safari->tabs(handle)) {
                    tabs.append(safari->tabObject(tab));
                }
            }
            completion(tabs);
        });
    }
    void getActiveTab(std::function<void(std::shared_ptr<SafariTab>)> completion) override
    {
        if (!m_safari) {
            return;
        }
        QPointer<MemorySafari> safari = m_safari;
        m_safari->complete([safari, handle = m_handle, completion = std::move(completion)] {
            MemorySafari::Window* window = safari ? safari->findWindow(handle) : nullptr;
            completion(window && !window->activeTab.isEmpty() ? safari->tabObject(window->activeTab) : nullptr);
        });
    }

private:
    QPointer<MemorySafari> m_safari;
    QString m_handle;
};

MemorySafari::MemorySafari(QObject* parent)
    : QObject(parent)
{
}

MemorySafari::~MemorySafari() = default;

QString MemorySafari::addWindow()
{
    Window window;
    window.handle = QStringLiteral("window-%1").arg(m_nextHandle++);
    m_windows.append(window);
    m_activeWindow = window.handle;
    Q_EMIT changed();
    return window.handle;
}

QString MemorySafari::addTab(const QString& window, const QUrl& url)
{
    Window* target = findWindow(window);
    if (!target) {
        return {};
    }
    Tab tab;
    tab.handle = QStringLiteral("tab-%1").arg(m_nextHandle++);
    tab.pages.append(Page { QStringLiteral("page-%1").arg(m_nextHandle++), url });
    target->tabs.append(tab);
    target->activeTab = tab.handle;
    Q_EMIT changed();
    return tab.handle;
}

QString MemorySafari::addPage(const QString& tab, const QUrl& url)
{
    Tab* target = findTab(tab);
    if (!target) {
        return {};
    }
    Page page { QStringLiteral("page-%1").arg(m_nextHandle++), url };
    target->pages.append(page);
    Q_EMIT changed();
    return page.handle;
}

void MemorySafari::navigate(const QString& tab, const QUrl& url)
{
    if (Tab* target = findTab(tab); target && !target->pages.isEmpty()) {
        target->pages = { Page { QStringLiteral("page-%1").arg(m_nextHandle++), url } };
        Q_EMIT changed();
    }
}

void MemorySafari::closeTab(const QString& tab)
{
    Window* window = nullptr;
    if (!findTab(tab, &window)) {
        return;
    }
    window->tabs.removeIf([&](const Tab& candidate) { return candidate.handle == tab; });
    if (window->activeTab == tab) {
        window->activeTab = window->tabs.isEmpty() ? QString() : window->tabs.last().handle;
    }
    Q_EMIT changed();
}

void MemorySafari::closeWindow(const QString& window)
{
    m_windows.removeIf([&](const Window& candidate) { return candidate.handle == window; });
    if (m_activeWindow == window) {
        m_activeWindow = m_windows.isEmpty() ? QString() : m_windows.last().handle;
    }
    Q_EMIT changed();
}

void MemorySafari::setActiveWindow(const QString& window)
{
    if (findWindow(window)) {
        m_activeWindow = window;
        Q_EMIT changed();
    }
}

void MemorySafari::setActiveTab(const QString& tab)
{
    Window* window = nullptr;
    if (findTab(tab, &window)) {
        window->activeTab = tab;
        m_activeWindow = window->handle;
        Q_EMIT changed();
    }
}

QStringList MemorySafari::windows() const
{
    QStringList handles;
    for (const Window& window : m_windows) {
        handles.append(window.handle);
    }
    return handles;
}

QStringList MemorySafari::tabs(const QString& window) const
{
    QStringList handles;
    for (const Window& candidate : m_windows) {
        if (candidate.handle == window) {
            for (const Tab& tab : candidate.tabs) {
                handles.append(tab.handle);
            }
        }
    }
    return handles;
}

QStringList MemorySafari::pages(const QString& tab) const
{
    QStringList handles;
    for (const Window& window : m_windows) {
        for (const Tab& candidate : window.tabs) {
            if (candidate.handle == tab) {
                for (const Page& page : candidate.pages) {
                    handles.append(page.handle);
                }
            }
        }
    }
    return handles;
}

QUrl MemorySafari::pageUrl(const QString& page) const
{
    for (const Window& window : m_windows) {
        for (const Tab& tab : window.tabs) {
            for (const Page& candidate : tab.pages) {
                if (candidate.handle == page) {
                    return candidate.url;
                }
            }
        }
    }
    return {};
}

QString MemorySafari::tabOfPage(const QString& page) const
{
    for (const Window& window : m_windows) {
        for (const Tab& tab : window.tabs) {
            for (const Page& candidate : tab.pages) {
                if (candidate.handle == page) {
                    return tab.handle;
                }
            }
        }
    }
    return {};
}

QString MemorySafari::activeTab() const
{
    for (const Window& window : m_windows) {
        if (window.handle == m_activeWindow) {
            return window.activeTab;
        }
    }
    return {};
}

void MemorySafari::postMessage(const QString& page, const QString& name, const std::optional<QJsonObject>& userInfo)
{
    if (m_entry) {
        m_entry->messageReceived(name, this->page(page), userInfo);
    }
}

void MemorySafari::selectContextMenuItem(const QString& page, const QString& command)
{
    if (m_entry) {
        m_entry->contextMenuItemSelected(command, this->page(page), std::nullopt);
    }
}

std::shared_ptr<SafariPage> MemorySafari::page(const QString& page)
{
    return std::make_shared<MemorySafariPage>(this, page);
}

std::shared_ptr<SafariWindow> MemorySafari::window(const QString& window)
{
    return findWindow(window) ? std::make_shared<MemorySafariWindow>(this, window) : nullptr;
}

void MemorySafari::releaseCompletions()
{
    const QList<std::function<void()>> held = std::exchange(m_held, {});
    for (const std::function<void()>& action : held) {
        QMetaObject::invokeMethod(this, action, Qt::QueuedConnection);
    }
}

void MemorySafari::getAllWindows(std::function<void(QList<std::shared_ptr<SafariWindow>>)> completion)
{
    complete([this, completion = std::move(completion)] {
        QList<std::shared_ptr<SafariWindow>> windows;
        for (const Window& window : m_windows) {
            windows.append(std::make_shared<MemorySafariWindow>(this, window.handle));
        }
        completion(windows);
    });
}

void MemorySafari::getActiveWindow(std::function<void(std::shared_ptr<SafariWindow>)> completion)
{
    complete([this, completion = std::move(completion)] { completion(window(m_activeWindow)); });
}

void MemorySafari::openWindow(const QUrl& url, std::function<void(std::shared_ptr<SafariWindow>)> completion)
{
    openedWindows.append(url);
    const QString handle = addWindow();
    addTab(handle, url);
    complete([this, handle, completion = std::move(completion)] {
        if (completion) {
            completion(window(handle));
        }
    });
}

void MemorySafari::complete(std::function<void()> action)
{
    if (m_hold) {
        m_held.append(std::move(action));
        return;
    }
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

MemorySafari::Window* MemorySafari::findWindow(const QString& handle)
{
    for (Window& window : m_windows) {
        if (window.handle == handle) {
            return &window;
        }
    }
    return nullptr;
}

MemorySafari::Tab* MemorySafari::findTab(const QString& handle, Window** window)
{
    for (Window& candidate : m_windows) {
        for (Tab& tab : candidate.tabs) {
            if (tab.handle == handle) {
                if (window) {
                    *window = &candidate;
                }
                return &tab;
            }
        }
    }
    return nullptr;
}

std::shared_ptr<SafariTab> MemorySafari::tabObject(const QString& handle)
{
    return findTab(handle) ? std::make_shared<MemorySafariTab>(this, handle) : nullptr;
}

void MemorySafari::recordDispatch(const QString& page, const QString& name, const std::optional<QJsonObject>& userInfo)
{
    dispatches.append(Dispatch { page, name, userInfo });
    Q_EMIT dispatched(page, name, userInfo.value_or(QJsonObject()));
}

} // namespace quillmar::platform
