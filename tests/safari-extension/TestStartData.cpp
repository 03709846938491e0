#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "core/Foundation/Timer.h"
#include "platform/Safari/memory/MemorySafari.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMAPI.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMExceptions.h"
#include "safari-extension/Models/QMExtensionManager.h"
#include "safari-extension/Models/QMLink.h"
#include "safari-extension/Models/QMStorage.h"
#include "safari-extension/Models/QMTabManager.h"
#include "safari-extension/Models/SafariExtensionHandler.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace quillmar::safari;
using namespace std::chrono_literals;

namespace {

void settleStartData()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
    }
}

// A link that has heard from the application.
class KnownLink : public QMLink {
public:
    void send(const QJsonValue&, ReplyCallback) override { }
    void sendPopupMessage(const QJsonValue&) override { }
    bool authenticated() const override { return true; }
    QString initString() const override { return "Connecting, Please Wait..."; }
    QJsonArray pairedQuillmarsData() const override { return { QJsonObject { { "uid", 1 } } }; }
    QJsonObject accountsJSON() const override
    {
        return { { "a@example.com", QJsonObject { { "email", "a@example.com" } } } };
    }
    QJsonObject accountsInRangeJSON() const override { return accountsJSON(); }
};

} // namespace

class TestStartData : public QObject {
    Q_OBJECT

    // A browser with three tabs whose pages know their identities and poll.
    struct Fixture {
        test::ManualClock clock;
        platform::MemorySafari safari;
        QMExtensionManager manager { safari, clock };
        QMBackground& background = *manager.background();
        SafariExtensionHandler handler { manager };
        QString window = safari.addWindow();
        QStringList tabs { safari.addTab(window, QUrl("https://a.example")),
            safari.addTab(window, QUrl("https://b.example")), safari.addTab(window, QUrl("https://c.example")) };

        Fixture()
        {
            background.setPrinter([](const QString&) {});
            safari.setEntry(&handler);
            manager.startUp();
            settleStartData();
            clock.advance(2550ms);
            settleStartData();
            for (int i = 0; i < 3; ++i) {
                poll(i);
            }
        }
        QString id(int index) const { return manager.tabManager().tabs()[index]; }
        // The page's poll: it checks in, and takes the messages queued for it.
        QList<QJsonValue> poll(int index)
        {
            QList<QJsonValue> received;
            const QString page = safari.pages(tabs[index])[0];
            const qsizetype before = safari.dispatches.size();
            safari.postMessage(
                page, "message", QJsonObject { { "messageID", "poll-messages" }, { "tabId", id(index) } });
            settleStartData();
            for (qsizetype i = before; i < safari.dispatches.size(); ++i) {
                const QJsonValue actual = safari.dispatches[i].userInfo.value_or(QJsonObject {}).value("actualMessage");
                if (safari.dispatches[i].page == page && actual.isString()) {
                    received.append(JSONValue::parse(actual.toString()));
                }
            }
            return received;
        }
        QList<QJsonValue> starts(int index)
        {
            QList<QJsonValue> found;
            for (const QJsonValue& message : poll(index)) {
                if (message["command"] == "connected-can-start") {
                    found.append(message["data"]);
                }
            }
            return found;
        }
    };

private Q_SLOTS:
    void requestsWithinAnIntervalMakeOneMessage()
    {
        Fixture f;
        for (int i = 0; i < 3; ++i) {
            f.starts(i);
        }
        const qsizetype timers = f.background.findChildren<Timer*>().size();
        f.background.connectedCanStart(false, { f.id(0) }, { { "resetSecureData", false } });
        f.clock.advance(200ms);
        f.background.connectedCanStart(true, { f.id(1) }, { { "resetSecureData", true } });
        f.clock.advance(200ms);
        f.background.connectedCanStart(false, { f.id(0) }, { { "resetSecureData", false } });
        QCOMPARE(f.background.cqStart.tabIDs, (QStringList { f.id(0), f.id(1) }));
        QVERIFY(f.background.cqStart.activeTab);
        f.clock.advance(249ms);
        QVERIFY(f.starts(2).isEmpty());
        f.clock.advance(1ms);
        // A request for every tab reaches every live tab, with the reset any request asked for.
        for (int i = 0; i < 3; ++i) {
            const QList<QJsonValue> starts = f.starts(i);
            QCOMPARE(starts.size(), 1);
            QCOMPARE(starts[0]["resetSecureData"], true);
            QCOMPARE(starts[0]["options"], QJsonObject {});
        }
        QVERIFY(f.background.cqStart.timerID.isEmpty());
        // The batch's timer is gone with it.
        QVERIFY(f.background.timerDict.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.background.findChildren<Timer*>().size(), timers);
    }

    void oneTabsStartReachesOnlyIt()
    {
        Fixture f;
        for (int i = 0; i < 3; ++i) {
            f.starts(i);
        }
        f.background.connectedCanStart(false, { f.id(1) }, { { "resetSecureData", false } });
        f.background.connectedCanStart(false, { f.id(2) }, { { "resetSecureData", false } });
        f.clock.advance(250ms);
        QCOMPARE(f.starts(0).size(), 0);
        QCOMPARE(f.starts(1).size(), 1);
        QCOMPARE(f.starts(2).size(), 1);
    }

    void startData()
    {
        Fixture f;
        QCOMPARE(f.background.startData(f.id(0), std::nullopt), QJsonObject {});

        KnownLink link;
        platform::MemorySettingsStore defaults("extension");
        QMStorage storage(defaults);
        QMAPI api(QStringLiteral("http://127.0.0.1:1/api/"));
        QMExceptions exceptions(defaults, api, f.clock);
        exceptions.store(QJsonObject { { "*.example.com", QJsonArray { "E2" } } }, 1);
        f.manager.setWebsocketWrapper(&link);
        f.background.storage = &storage;
        f.background.exceptions = &exceptions;

        const QJsonObject tabless = f.background.startData(std::nullopt, std::nullopt);
        const QJsonObject websocket { { "nativeAppInstalled", true }, { "available", true }, { "authenticated", true },
            { "initString", "Connecting, Please Wait..." }, { "pairedQuillmarsData", link.pairedQuillmarsData() },
            { "inRange", true }, { "accounts", link.accountsJSON() } };
        QCOMPARE(tabless, (QJsonObject { { "storageOptions", storage.options() }, { "websocket", websocket } }));

        f.background.credSubmittedOnPreviousPage.insert(f.id(1), QJsonObject { { "username", "ann" } });
        const QJsonObject parsed { { "subdomain", "shop" }, { "domain", "example" }, { "tld", "com" } };
        QJsonObject expected = tabless;
        expected.insert("cachedUsername", QJsonObject {});
        expected.insert("startVisible", true);
        expected.insert("queryOnlyEmailUsernames", true);
        expected.insert("searchExceptions", QJsonArray { "E2" });
        expected.insert("requiresInteractionForAutoSubmit", false);
        expected.insert("credSubmittedOnPreviousPage", false);
        expected.insert("usernameSubmittedOnPreviousPage", false);
        expected.insert("zoomFactor", 1);
        QCOMPARE(f.background.startData(f.id(0), parsed), expected);
        QCOMPARE(f.background.startData(f.id(1), parsed)["credSubmittedOnPreviousPage"],
            (QJsonObject { { "username", "ann" } }));

        // The broadcast carries the tab-less form.
        f.starts(0);
        f.background.connectedCanStart(false, { f.id(0) }, { { "resetSecureData", false } });
        f.clock.advance(250ms);
        QCOMPARE(f.starts(0).value(0)["options"], tabless);
        f.manager.setWebsocketWrapper(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestStartData)
#include "TestStartData.moc"
