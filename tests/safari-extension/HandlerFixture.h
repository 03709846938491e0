#pragma once

#include <optional>

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include "platform/Safari/memory/MemorySafari.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "safari-extension/Models/ExtensionResources.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMExtensionManager.h"
#include "safari-extension/Models/QMLink.h"
#include "safari-extension/Models/QMMessageAdapter.h"
#include "safari-extension/Models/QMTabInterface.h"
#include "tests/support/ManualClock.h"

namespace quillmar::test {

// The application's side of the extension's link, scripted: it records what was sent and answers when
// the test says so.
class ScriptedLink : public safari::QMLink {
public:
    struct Sent {
        QJsonValue message;
        ReplyCallback callback;
    };

    void send(const QJsonValue& message, ReplyCallback callback) override
    {
        sent.append({ message, std::move(callback) });
    }
    void sendPopupMessage(const QJsonValue& message) override { popupMessages.append(message); }
    bool authenticated() const override { return isAuthenticated; }
    QJsonObject accountsJSON() const override { return accounts; }
    QJsonObject accountsInRangeJSON() const override { return accountsInRange; }

    QStringList commands() const
    {
        QStringList names;
        for (const Sent& each : sent) {
            names.append(safari::JSONValue::textValue(safari::JSONValue::member(each.message, "command")));
        }
        return names;
    }
    QJsonValue data(qsizetype index) const { return safari::JSONValue::member(sent[index].message, "data"); }
    // Answers request `index`, which must have asked for an answer.
    void answer(qsizetype index, const QJsonValue& reply) const { sent[index].callback(reply); }

    bool isAuthenticated = true;
    QJsonObject accounts;
    QJsonObject accountsInRange;
    QList<Sent> sent;
    QList<QJsonValue> popupMessages;
};

// The extension's native side with a scripted link: page messages go in by name, and what the pages got
// (answers and messages sent to them) comes out per tab.
struct HandlerFixture {
    struct PageMessage {
        QJsonValue message;
        QString messageID;
    };

    ManualClock clock;
    platform::MemorySafari safari;
    // The application's group defaults, where it records that the user accepted the agreement.
    platform::MemorySettingsStore groupDefaults { "group" };
    safari::QMExtensionManager manager { safari, clock };
    safari::QMBackground& background = *manager.background();
    ScriptedLink link;
    QString pageHandle;
    // The answers each tab's handlers gave, in order (nothing for "no value").
    QHash<QString, QList<std::optional<QJsonValue>>> replies;

    explicit HandlerFixture(bool withLink = true)
    {
        if (withLink) {
            manager.setWebsocketWrapper(&link);
        }
        groupDefaults.setRawValue("licenseAgreement", true);
        manager.licenseAgreement().setGroupDefaults(&groupDefaults);
    }

    // Lets the browser's held completions run, and those they start, until none is left.
    void releaseBrowser()
    {
        do {
            safari.releaseCompletions();
            QCoreApplication::processEvents();
        } while (safari.heldCompletions() > 0);
    }
    // Lets one round of the browser's held completions run.
    void releaseBrowserOnce()
    {
        safari.releaseCompletions();
        QCoreApplication::processEvents();
    }

    std::shared_ptr<safari::QMTabHandler> tab(const QString& id)
    {
        return std::make_shared<safari::QMTabHandler>(id, &manager.tabManager());
    }
    void send(const QString& tabId, const QString& command, const QJsonValue& data = QJsonValue::Undefined)
    {
        QJsonObject request { { "command", command } };
        if (!data.isUndefined()) {
            request.insert("data", data);
        }
        background.handleMessage(request, tab(tabId),
            [this, tabId](const std::optional<QJsonValue>& reply) { replies[tabId].append(reply); });
    }
    std::optional<QJsonValue> lastReply(const QString& tabId) const
    {
        const auto list = replies.value(tabId);
        return list.isEmpty() ? std::nullopt : list.last();
    }
    // The messages queued for the tab's page, unwrapped, as the page's next poll takes them.
    QList<PageMessage> takePageMessages(const QString& tabId)
    {
        if (pageHandle.isEmpty()) {
            pageHandle = safari.pages(safari.addTab(safari.addWindow(), QUrl("https://example.com/")))[0];
        }
        safari.dispatches.clear();
        manager.tabManager().dispatchQueuedMessages(*safari.page(pageHandle), QJsonObject { { "tabId", tabId } });
        QList<PageMessage> messages;
        for (const platform::MemorySafari::Dispatch& dispatch : safari.dispatches) {
            const QJsonObject envelope = dispatch.userInfo.value_or(QJsonObject());
            messages.append({ safari::JSONValue::parse(envelope.value("actualMessage").toString()),
                envelope.value("messageID").toString() });
        }
        safari.dispatches.clear();
        return messages;
    }
    QStringList pageCommands(const QString& tabId)
    {
        QStringList names;
        for (const PageMessage& each : takePageMessages(tabId)) {
            names.append(safari::JSONValue::textValue(safari::JSONValue::member(each.message, "command")));
        }
        return names;
    }
    // The page's answer to a message the extension sent it with a reply wanted.
    void answerPage(const QString& messageID, const QJsonValue& answer)
    {
        manager.messageAdapter()->handlePageMessage(
            QJsonObject { { "actualMessage", safari::JSONValue::prettyText(answer).value_or(QString()) },
                { "messageID", messageID } });
    }
};

} // namespace quillmar::test
