#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "base/LogStore.h"
#include "platform/Safari/memory/MemorySafari.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMExtensionManager.h"
#include "safari-extension/Models/QMMessageAdapter.h"
#include "safari-extension/Models/QMTabInterface.h"
#include "safari-extension/Models/QMTabManager.h"
#include "safari-extension/Models/SafariExtensionHandler.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace quillmar::safari;
using platform::MemorySafari;

namespace {

void settle()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
    }
}

QString text(const QJsonValue& value)
{
    return *JSONValue::prettyText(value);
}

} // namespace

class TestExtensionEntry : public QObject {
    Q_OBJECT

    // A browser with two tabs whose pages were told their identities.
    struct Fixture {
        test::ManualClock clock;
        MemorySafari safari;
        QMExtensionManager manager { safari, clock };
        SafariExtensionHandler handler { manager };
        QString window = safari.addWindow();
        QStringList tabs { safari.addTab(window, QUrl("https://a.example")),
            safari.addTab(window, QUrl("https://b.example")) };
        QStringList pages { safari.pages(tabs[0])[0], safari.pages(tabs[1])[0] };

        Fixture()
        {
            manager.background()->setPrinter([](const QString&) {});
            safari.setEntry(&handler);
            manager.startUp();
            settle();
            clock.advance(std::chrono::milliseconds(2550));
            settle();
        }
        QString id(int index) const { return manager.tabManager().tabs()[index]; }
        void post(int page, const QJsonObject& userInfo) { safari.postMessage(pages[page], "message", userInfo); }
    };

private Q_SLOTS:
    void setIdResponse_data()
    {
        QTest::addColumn<QJsonObject>("userInfo");
        QTest::addColumn<QStringList>("expectedIds");

        QTest::newRow("index true is 1") << QJsonObject { { "messageID", "set-id-response" }, { "tabId", "MINE" },
            { "index", true } } << QStringList { "", "MINE" };
        QTest::newRow("index 0") << QJsonObject { { "messageID", "set-id-response" }, { "tabId", "MINE" },
            { "index", 0 } } << QStringList { "MINE", "" };
        QTest::newRow("tabId not a string") << QJsonObject { { "messageID", "set-id-response" }, { "tabId", 7 },
            { "index", 0 } } << QStringList { "", "" };
        QTest::newRow("index a string") << QJsonObject { { "messageID", "set-id-response" }, { "tabId", "MINE" },
            { "index", "0" } } << QStringList { "", "" };
        QTest::newRow("index missing") << QJsonObject { { "messageID", "set-id-response" }, { "tabId", "MINE" } }
                                       << QStringList { "", "" };
        QTest::newRow("index = count") << QJsonObject { { "messageID", "set-id-response" }, { "tabId", "MINE" },
            { "index", 2 } } << QStringList { "", "" };
    }
    void setIdResponse()
    {
        QFETCH(QJsonObject, userInfo);
        QFETCH(QStringList, expectedIds);
        Fixture f;
        const QStringList before = f.manager.tabManager().tabs();
        f.post(0, userInfo);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(f.manager.tabManager().tabs()[i], expectedIds[i].isEmpty() ? before[i] : expectedIds[i]);
        }
    }

    void pollAnswersEvenWhenTheIndexIsWrong_data()
    {
        QTest::addColumn<QJsonValue>("index");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("dirty");

        QTest::newRow("right index") << QJsonValue(1) << 1 << false;
        QTest::newRow("missing index is 0") << QJsonValue(QJsonValue::Undefined) << 0 << false;
        QTest::newRow("missing index, second tab") << QJsonValue(QJsonValue::Undefined) << 1 << true;
        QTest::newRow("other tab's index") << QJsonValue(0) << 1 << true;
        QTest::newRow("negative") << QJsonValue(-1) << 0 << true;
        QTest::newRow("past the end") << QJsonValue(2) << 0 << true;
    }
    void pollAnswersEvenWhenTheIndexIsWrong()
    {
        QFETCH(QJsonValue, index);
        QFETCH(int, tab);
        QFETCH(bool, dirty);
        Fixture f;
        f.manager.tabManager().queueMessage(QJsonObject { { "message", "hello" } }, f.id(tab));
        QJsonObject poll { { "messageID", "poll-messages" }, { "tabId", f.id(tab) } };
        if (!index.isUndefined()) {
            poll.insert("index", index);
        }
        const qsizetype before = f.safari.dispatches.size();
        f.post(tab, poll);
        QCOMPARE(f.manager.tabManager().tabsDirty(), dirty);
        QCOMPARE(f.safari.dispatches.size(), before + 1);
        QCOMPARE(f.safari.dispatches.last().name, QStringLiteral("hello"));
    }

    void pollWithoutTabIdPollsTheEmptyId()
    {
        Fixture f;
        f.manager.tabManager().queueMessage(QJsonObject { { "message", "for nobody" } }, "");
        const qsizetype before = f.safari.dispatches.size();
        f.post(0, { { "messageID", "poll-messages" } });
        QCOMPARE(f.safari.dispatches.size(), before + 1);
        QVERIFY(f.manager.tabManager().tabIdCache().contains(""));
    }

    void messageIdComparisonIsExact()
    {
        Fixture f;
        // Not a poll: an ordinary request, which no handler knows, so it goes back to its page.
        f.post(
            0, { { "messageID", "Poll-Messages" }, { "tabId", f.id(0) }, { "actualMessage", R"({"command": "x"})" } });
        QCOMPARE(f.manager.tabManager().messageQueue().value(f.id(0)).size(), 1);
        QVERIFY(!f.manager.tabManager().tabsDirty());
    }

    void activePageIsToldOnce()
    {
        Fixture f;
        QSignalSpy starts(f.manager.background(), &QMBackground::connectedCanStartRequested);
        f.post(1, { { "messageID", "get-id-response" }, { "tabId", f.id(1) } });
        f.post(1, { { "messageID", "get-id-response" }, { "tabId", f.id(1) } });
        QCOMPARE(f.manager.tabManager().activePage(), f.id(1));
        // Activated and made the active page: two starts of its content, once.
        QCOMPARE(starts.size(), 2);
    }

    void messagesWithoutTabId()
    {
        Fixture f;
        f.post(0, { { "message", "content script loaded" } });
        // A forced refresh marks the list dirty and resends every identity.
        QCOMPARE(f.manager.tabManager().isRefreshTabReady(), false);
        settle();
        QVERIFY(!f.manager.tabManager().tabsDirty());

        // With an identifier it is an ordinary request, bounced to the page.
        f.post(0,
            { { "message", "content script loaded" }, { "tabId", f.id(0) },
                { "actualMessage", R"({"command": "content script loaded"})" } });
        QCOMPARE(f.manager.tabManager().messageQueue().value(f.id(0)).size(), 1);
        // No user info at all: nothing.
        f.safari.postMessage(f.pages[0], "message", std::nullopt);
    }

    void unknownCommandIsAnsweredByItsPage()
    {
        Fixture f;
        const QString tab = f.id(0);
        f.post(0,
            { { "messageID", "PAGE-1" }, { "tabId", tab },
                { "actualMessage", text(QJsonObject { { "command", "mystery" } }) } });

        // The page gets the request back on its next poll, under an identifier of ours.
        qsizetype mark = f.safari.dispatches.size();
        f.post(0, { { "messageID", "poll-messages" }, { "tabId", tab }, { "index", 0 } });
        QCOMPARE(f.safari.dispatches.size(), mark + 1);
        const QJsonObject bounced = *f.safari.dispatches.last().userInfo;
        QCOMPARE(JSONValue::parse(bounced.value("actualMessage").toString()),
            QJsonValue(QJsonObject { { "command", "mystery" } }));
        const QString ours = bounced.value("messageID").toString();
        QVERIFY(!ours.isEmpty() && ours != u"PAGE-1");

        // Its reply answers the original request.
        f.post(0,
            { { "messageID", ours }, { "tabId", tab }, { "actualMessage", text(QJsonObject { { "answer", 42 } }) } });
        mark = f.safari.dispatches.size();
        f.post(0, { { "messageID", "poll-messages" }, { "tabId", tab }, { "index", 0 } });
        QCOMPARE(f.safari.dispatches.size(), mark + 1);
        const QJsonObject answer = *f.safari.dispatches.last().userInfo;
        QCOMPARE(answer.value("messageID").toString(), QStringLiteral("PAGE-1"));
        QCOMPARE(
            JSONValue::parse(answer.value("actualMessage").toString()), QJsonValue(QJsonObject { { "answer", 42 } }));
    }

    void reportMenuGoesStraightToThePage()
    {
        Fixture f;
        const qsizetype mark = f.safari.dispatches.size();
        f.safari.selectContextMenuItem(f.pages[1], "report");
        f.safari.selectContextMenuItem(f.pages[1], "other");
        QCOMPARE(f.safari.dispatches.size(), mark + 1);
        const auto& dispatch = f.safari.dispatches.last();
        QCOMPARE(dispatch.page, f.pages[1]);
        QCOMPARE(dispatch.name, QStringLiteral("message"));
        QCOMPARE(dispatch.userInfo->keys(), QStringList { "actualMessage" });
        QCOMPARE(dispatch.userInfo->value("actualMessage").toString(),
            text(QJsonObject { { "command", "report-website" } }));
    }

    // What the entry logs of each event, with what a page or a reply carries private or redacted. The
    // lines of a page's every message and poll, and of every reply, are not even built without debug output.
    void entryLogLines_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("onlyWithDebugOutput");
        QTest::newRow("identity answer without a tab")
            << "set-id"
            << R"(14891489: Invalid set-id-resposne, no tabId: {"index":0,"messageID":"set-id-response","tabId":7})"
            << false;
        QTest::newRow("poll with a wrong index")
            << "poll"
            << R"(Index doesn't match: {"index":5,"messageID":"poll-messages","tabId":"STRANGER"})" << true;
        QTest::newRow("page request") << "request"
                                      << "14891489: Incoming Message: <private> name: message tabId: T-1" << true;
        QTest::newRow("reply to a page") << "reply"
                                         << "Send Response invoked: PAGE-9 data: <private>" << true;
        QTest::newRow("context menu") << "menu"
                                      << "14891489B: contextMenuItemSelected: report, userInfo: <private>" << false;
        QTest::newRow("popup message") << "popup"
                                       << "Popup message changed: generic-error data: <private>" << false;
    }
    void entryLogLines()
    {
        QFETCH(QString, event);
        QFETCH(QString, line);
        QFETCH(bool, onlyWithDebugOutput);
        Fixture f;
        const QString secret = QStringLiteral("Hunter-2-Secret");
        const auto happen = [&] {
            if (event == u"set-id") {
                f.post(0, { { "messageID", "set-id-response" }, { "tabId", 7 }, { "index", 0 } });
            } else if (event == u"poll") {
                f.post(0, { { "messageID", "poll-messages" }, { "tabId", "STRANGER" }, { "index", 5 } });
            } else if (event == u"request") {
                f.post(0,
                    { { "tabId", "T-1" },
                        { "actualMessage", text(QJsonObject { { "command", "mystery" }, { "username", secret } }) } });
            } else if (event == u"reply") {
                QMTabHandler tab(QStringLiteral("T-1"), &f.manager.tabManager());
                f.manager.messageAdapter()->sendResponse(
                    QJsonValue(QJsonObject { { "login", secret } }), QStringLiteral("PAGE-9"), tab);
            } else if (event == u"menu") {
                f.handler.contextMenuItemSelected(
                    QStringLiteral("report"), f.safari.page(f.pages[0]), QJsonObject { { "field", secret } });
            } else {
                f.manager.setPopupMessage(QJsonObject {
                    { "command", "generic-error" }, { "data", QJsonObject { { "title", "Hi" }, { "pin", secret } } } });
            }
        };
        QLoggingCategory::setFilterRules(QStringLiteral("com.quillmar.quillmarGo.Autofill.debug=true"));
        const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        LogStore::shared().clear();
        happen();
        QStringList lines = test::logLines(u"Autofill");
        QVERIFY2(lines.contains(line), qPrintable(lines.join(u'\n')));
        QVERIFY(!lines.join(u'\n').contains(secret));

        QLoggingCategory::setFilterRules(QString());
        LogStore::shared().clear();
        happen();
        lines = test::logLines(u"Autofill");
        QCOMPARE(lines.contains(line), !onlyWithDebugOutput);
        QVERIFY(!lines.join(u'\n').contains(secret));
    }

    void toolbarAndPopover()
    {
        test::ManualClock clock;
        MemorySafari safari;
        QMExtensionManager manager(safari, clock);
        SafariExtensionHandler handler(manager);
        QCOMPARE(manager.popupMessage(), QJsonValue(QJsonObject { { "command", "ws-initializing" } }));
        QVERIFY(!manager.isReady());
        QList<std::pair<bool, QString>> answers;
        for (int i = 0; i < 2; ++i) {
            handler.validateToolbarItem(nullptr, [&](bool enabled, QString badge) {
                answers.append({ enabled, badge });
            });
        }
        QVERIFY(manager.isReady());
        QCOMPARE(answers, (QList<std::pair<bool, QString>> { { true, "" }, { true, "" } }));

        QSignalSpy shown(&manager, &QMExtensionManager::popupMessageShown);
        manager.setPopupMessage(QJsonObject { { "command", "display-paired-quillmars-data" } });
        manager.setPopupMessage(QJsonObject { { "command", "ws-connected" } });
        QCOMPARE(shown.size(), 0);
        settle();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0][0].value<QJsonValue>().toObject().value("command").toString(),
            QStringLiteral("display-paired-quillmars-data"));
        QCOMPARE(
            shown[1][0].value<QJsonValue>().toObject().value("command").toString(), QStringLiteral("ws-connected"));

        // The agreement is not accepted yet, so the keys view is never shown.
        manager.setPopupMessage(QJsonObject { { "command", "display-paired-quillmars-data" } });
        QCOMPARE(handler.popoverViewController(), QStringLiteral("SafariExtensionViewController"));
    }
};

QTEST_GUILESS_MAIN(TestExtensionEntry)
#include "TestExtensionEntry.moc"
