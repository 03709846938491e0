#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

namespace quillmar::platform {

class SafariTab;
class SafariWindow;

// A web page of a tab, as the browser lets an extension's native side reach it. Every answer comes
// through a callback on a later turn of the event loop, never inside the call.
class SafariPage {
public:
    virtual ~SafariPage() = default;

    // Hands `userInfo` (or nothing) to the page's scripts under `name`.
    virtual void dispatchMessageToScript(const QString& name, const std::optional<QJsonObject>& userInfo) = 0;
    virtual void getContainingTab(std::function<void(std::shared_ptr<SafariTab>)> completion) = 0;
};

// A tab of a window. `handle` stays the same for the tab's whole life and differs between tabs.
class SafariTab {
public:
    virtual ~SafariTab() = default;

    virtual QString handle() const = 0;
    virtual void getPages(std::function<void(QList<std::shared_ptr<SafariPage>>)> completion) = 0;
    virtual void activate(std::function<void()> completion) = 0;
};

class SafariWindow {
public:
    virtual ~SafariWindow() = default;

    virtual void getAllTabs(std::function<void(QList<std::shared_ptr<SafariTab>>)> completion) = 0;
    // The window's active tab, or null.
    virtual void getActiveTab(std::function<void(std::shared_ptr<SafariTab>)> completion) = 0;
};

// The browser application as its extension sees it.
class SafariHost {
public:
    virtual ~SafariHost() = default;

    virtual void getAllWindows(std::function<void(QList<std::shared_ptr<SafariWindow>>)> completion) = 0;
    // The active window, or null.
    virtual void getActiveWindow(std::function<void(std::shared_ptr<SafariWindow>)> completion) = 0;
    // Opens `url` in a new window; the completion gets the window, or null when none opened.
    virtual void openWindow(const QUrl& url, std::function<void(std::shared_ptr<SafariWindow>)> completion) = 0;
};

} // namespace quillmar::platform
