#pragma once

#include "platform/Safari/SafariExtensionEntry.h"

namespace quillmar::safari {

class QMExtensionManager;

// What the browser calls: answers the tab identity and polling messages itself and hands every other
// page message, unwrapped, to the background.
class SafariExtensionHandler : public platform::SafariExtensionEntry {
public:
    static constexpr QStringView StatusView = u"SafariExtensionViewController";
    static constexpr QStringView KeysView = u"QMKeysViewController";

    explicit SafariExtensionHandler(QMExtensionManager& manager)
        : m_manager(manager)
    {
    }

    void messageReceived(const QString& name, std::shared_ptr<platform::SafariPage> page,
        const std::optional<QJsonObject>& userInfo) override;
    void contextMenuItemSelected(const QString& command, std::shared_ptr<platform::SafariPage> page,
        const std::optional<QJsonObject>& userInfo) override;
    void toolbarItemClicked(std::shared_ptr<platform::SafariWindow> window) override;
    void validateToolbarItem(std::shared_ptr<platform::SafariWindow> window,
        std::function<void(bool enabled, QString badge)> validationHandler) override;
    QString popoverViewController() override;

private:
    QMExtensionManager& m_manager;
};

} // namespace quillmar::safari
