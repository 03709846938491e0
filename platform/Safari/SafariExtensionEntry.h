#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QJsonObject>
#include <QString>

namespace quillmar::platform {

class SafariPage;
class SafariWindow;

// What the browser calls on the extension's native side.
class SafariExtensionEntry {
public:
    virtual ~SafariExtensionEntry() = default;

    // A page script's message; `userInfo` is absent when the script sent none.
    virtual void messageReceived(
        const QString& name, std::shared_ptr<SafariPage> page, const std::optional<QJsonObject>& userInfo)
        = 0;
    virtual void contextMenuItemSelected(
        const QString& command, std::shared_ptr<SafariPage> page, const std::optional<QJsonObject>& userInfo)
        = 0;
    virtual void toolbarItemClicked(std::shared_ptr<SafariWindow> window) = 0;
    // Asks whether the toolbar item is enabled and which badge it shows.
    virtual void validateToolbarItem(
        std::shared_ptr<SafariWindow> window, std::function<void(bool enabled, QString badge)> validationHandler)
        = 0;
    // The name of the view the popover is to show.
    virtual QString popoverViewController() = 0;
};

} // namespace quillmar::platform
