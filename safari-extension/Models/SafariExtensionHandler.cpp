#include "safari-extension/Models/SafariExtensionHandler.h"

#include <QJsonObject>

#include "base/QMLogger.h"
#include "platform/Safari/SafariHost.h"
#include "safari-extension/Models/ExtensionWire.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMExtensionManager.h"
#include "safari-extension/Models/QMLicenseAgreement.h"
#include "safari-extension/Models/QMMessageAdapter.h"
#include "safari-extension/Models/QMTabInterface.h"
#include "safari-extension/Models/QMTabManager.h"
#include "safari-extension/Models/QMUtils.h"

namespace quillmar::safari {

namespace Wire = ExtensionWire;

static const QMLogger& entryLog()
{
    return QMLogger::autofill();
}

void SafariExtensionHandler::messageReceived(
    const QString& name, std::shared_ptr<platform::SafariPage> page, const std::optional<QJsonObject>& userInfo)
{
    m_manager.startUp();
    if (!userInfo || !page) {
        return;
    }
    const QJsonValue request(*userInfo);
    const QString tabId = JSONValue::textValue(userInfo->value(Wire::TabId));
    const QString messageID = JSONValue::textValue(userInfo->value(Wire::MessageID));
    QMTabManager& tabs = m_manager.tabManager();

    if (messageID == Wire::SetIdResponse) {
        // A page's identity answer holds its tab and index only: shown whole, secrets hidden all the same.
        const QJsonValue index = userInfo->value(Wire::Index);
        if (!userInfo->value(Wire::TabId).isString()) {
            entryLog().error(
                u"14891489: Invalid set-id-resposne, no tabId: %{public}@", { JSONValue::redactedText(request) });
        } else if (!index.isDouble() && !index.isBool()) {
            entryLog().error(
                u"14891489: Invalid set-id-resposne, no index: %{public}@", { JSONValue::redactedText(request) });
        } else if (!tabs.setTabId(tabId, JSONValue::integerValue(index))) {
            entryLog().error(u"14891489: set-id-resposne failed: %{public}@", { JSONValue::redactedText(request) });
        }
        return;
    }
    if (messageID == Wire::RequestSetId) {
        tabs.refreshTabs(true);
        return;
    }
    if (messageID == Wire::PollMessages) {
        const QMTabHandler tab(tabId, &tabs);
        const qint64 index = JSONValue::integerValue(userInfo->value(Wire::Index));
        if (index < 0 || index >= tabs.tabs().size() || tabs.tabs()[index] != tabId) {
            // Polls come several times a second: the line is built only while debug output is on.
            if (entryLog().debugWanted()) {
                entryLog().debug(u"Index doesn't match: %{public}@", { JSONValue::redactedText(request) });
            }
            tabs.setTabsDirty(true);
        }
        tabs.dispatchQueuedMessages(*page, request);
        if (QMBackground* background = m_manager.background()) {
            background->focusManager.runPendingFocus(page, tab);
        }
        return;
    }
    if (messageID == Wire::GetIdResponse) {
        tabs.setActivePage(tabId);
        return;
    }

    if (tabId.isEmpty()) {
        // A page's request carries what it read off the page: private in the stored log.
        entryLog().debug(u"Message received with no tabId. request: %{public}@ %{private}@",
            { name, JSONValue::redactedText(request) });
        if (userInfo->value(Wire::Message) == QJsonValue(Wire::ContentScriptLoaded.toString())) {
            tabs.refreshTabs(true);
        }
        return;
    }
    // Every request of every page passes here, carrying what it read off the page: its description is
    // private, and composed only while debug output is on.
    const bool tracing = entryLog().debugWanted();
    if (tracing) {
        entryLog().debug(u"14891489: Incoming Message: %{private}@ name: %{public}@ tabId: %{public}@",
            { JSONValue::redactedText(request), name, tabId });
    }
    auto tab = std::make_shared<QMTabHandler>(tabId, &tabs);
    QMMessageAdapter* adapter = m_manager.messageAdapter();
    if (!adapter) {
        entryLog().error(u"Unable to parse onMessage for message:%{public}@ userInfo:%{private}@",
            { name, JSONValue::redactedText(request) });
        return;
    }
    const QJsonValue message = adapter->handlePageMessage(request);
    auto sendResponse = adapter->makeResponseCallback(tab, messageID);
    entryLog().debug(
        u"Command: %{public}@", { JSONValue::textValue(JSONValue::member(message, Wire::Command.toString())) });
    if (QMBackground* background = m_manager.background()) {
        background->handleMessage(message, tab, std::move(sendResponse));
        background->focusManager.runPendingFocus(page, *tab);
    }
}

void SafariExtensionHandler::contextMenuItemSelected(
    const QString& command, std::shared_ptr<platform::SafariPage> page, const std::optional<QJsonObject>& userInfo)
{
    entryLog().debug(u"14891489B: contextMenuItemSelected: %{public}@, userInfo: %{private}@",
        { command, userInfo ? JSONValue::redactedText(QJsonValue(*userInfo)) : QStringLiteral("nil") });
    if (command != Wire::ReportCommand) {
        entryLog().debug(u"Unknown context menu command: %{public}@", { command });
        return;
    }
    const QJsonObject message { { Wire::Command.toString(), Wire::ReportWebsite.toString() } };
    if (page) {
        page->dispatchMessageToScript(Wire::MessageName.toString(),
            QJsonObject { { Wire::ActualMessage.toString(), JSONValue::prettyText(message).value_or(QString()) } });
    }
}

void SafariExtensionHandler::toolbarItemClicked(std::shared_ptr<platform::SafariWindow> window)
{
    Q_UNUSED(window);
}

void SafariExtensionHandler::validateToolbarItem(
    std::shared_ptr<platform::SafariWindow> window, std::function<void(bool enabled, QString badge)> validationHandler)
{
    Q_UNUSED(window);
    m_manager.startUp();
    if (validationHandler) {
        validationHandler(true, QString());
    }
}

QString SafariExtensionHandler::popoverViewController()
{
    if (const QMBackground* background = m_manager.background()) {
        dumpExtensionState(*background, m_manager.tabManager());
    }
    const QString command = JSONValue::textValue(JSONValue::member(m_manager.popupMessage(), Wire::Command.toString()));
    if (command == Wire::DisplayPairedKeys && m_manager.licenseAgreement().isAccepted()) {
        return KeysView.toString();
    }
    return StatusView.toString();
}

} // namespace quillmar::safari
