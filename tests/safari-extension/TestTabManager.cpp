#include <QCoreApplication>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTest>

#include "base/LogStore.h"
#include "platform/Safari/memory/MemorySafari.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMMessageAdapter.h"
#include "safari-extension/Models/QMTabInterface.h"
#include "safari-extension/Models/QMTabManager.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace quillmar::safari;
using platform::MemorySafari;

namespace {

class RecordingEvents : public QMTabEvents {
public:
    void tabActivated(const QMTabHandler& tab) override { log.append("activated " + tab.tabId()); }
    void setActivePage(const QMTabHandler& tab) override { log.append("active " + tab.tabId()); }
    void runQueuedAfterSubmitStart(const QMTabHandler& tab) override { log.append("after-submit " + tab.tabId()); }
    void tabRemoved(const QMTabHandler& tab) override { log.append("removed " + tab.tabId()); }

    QStringList log;
};

struct SetId {
    QString page;
    qint64 index;
    QString tabId;
};

// Lets the browser's completions, each on a later turn of the loop, run to the end.
void settleTabs()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
    }
}

QJsonObject poll(const QString& tabId)
{
    return { { "messageID", "poll-messages" }, { "tabId", tabId } };
}

} // namespace

class TestTabManager : public QObject {
    Q_OBJECT

    struct Fixture {
        test::ManualClock clock;
        MemorySafari safari;
        QMMessageAdapter adapter { QJsonObject { { "command", "ignore" } } };
        RecordingEvents events;
        QMTabManager manager { safari, clock };
        QString window = safari.addWindow();

        Fixture()
        {
            manager.setMessageAdapter(&adapter);
            manager.setEvents(&events);
        }

        // The set-id messages dispatched since `from`, in order.
        QList<SetId> setIds(qsizetype from = 0) const
        {
            QList<SetId> found;
            for (qsizetype i = from; i < safari.dispatches.size(); ++i) {
                const auto& dispatch = safari.dispatches[i];
                const QJsonObject info = dispatch.userInfo.value_or(QJsonObject());
                if (dispatch.name == u"message" && info.value("messageID").toString() == u"set-id") {
                    found.append({ dispatch.page, info.value("index").toInteger(), info.value("tabId").toString() });
                }
            }
            return found;
        }

        // A refresh cycle the spacing allows, run to its end.
        void cycle(bool force = false)
        {
            clock.advance(std::chrono::milliseconds(QMTabManager::RefreshSpacingMs));
            manager.refreshTabs(force);
            settleTabs();
        }
    };

private Q_SLOTS:
    void tabsGetIdentitiesInIndexOrder()
    {
        Fixture f;
        const QString first = f.safari.addTab(f.window, QUrl("https://a.example"));
        const QString framed = f.safari.addTab(f.window, QUrl("https://b.example"));
        const QString frame = f.safari.addPage(framed, QUrl("https://frame.example"));
        const QString other = f.safari.addWindow();
        const QString third = f.safari.addTab(other, QUrl("https://c.example"));

        f.manager.start();
        settleTabs();
        // The first refresh comes on the prune tick that is 2 s past creation.
        f.clock.advance(std::chrono::milliseconds(1700));
        settleTabs();
        QVERIFY(f.setIds().isEmpty());
        f.clock.advance(std::chrono::milliseconds(850));
        settleTabs();

        const QList<SetId> sent = f.setIds();
        QCOMPARE(sent.size(), 4);
        const QStringList pages { f.safari.pages(first)[0], f.safari.pages(framed)[0], frame,
            f.safari.pages(third)[0] };
        const QList<qint64> indexes { 0, 1, 1, 2 };
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(sent[i].page, pages[i]);
            QCOMPARE(sent[i].index, indexes[i]);
            QCOMPARE(sent[i].tabId, f.manager.tabs()[indexes[i]]);
        }
        QCOMPARE(f.manager.tabs().size(), 3);
        QStringList unique = f.manager.tabs();
        QCOMPARE(unique.removeDuplicates(), 0);
        for (const QString& id : f.manager.tabs()) {
            QCOMPARE(id.size(), 36);
            QCOMPARE(id, id.toUpper());
            QVERIFY(f.manager.tabIdCache().contains(id));
        }
        // The active tab of the active window is asked for its identifier on every tick.
        QVERIFY(std::any_of(f.safari.dispatches.begin(), f.safari.dispatches.end(), [&](const auto& dispatch) {
            return dispatch.page == f.safari.pages(third)[0]
                && dispatch.userInfo.value_or(QJsonObject()) == QJsonObject { { "messageID", "get-id" } };
        }));
    }

    void openingATabKeepsTheOthersIdentities()
    {
        Fixture f;
        for (int i = 0; i < 3; ++i) {
            f.safari.addTab(f.window, QUrl("https://example.com"));
        }
        f.cycle();
        const QStringList before = f.manager.tabs();
        f.manager.queueMessage(QJsonObject { { "waiting", true } }, before[1]);

        const QString added = f.safari.addTab(f.window, QUrl("https://new.example"));
        const qsizetype mark = f.safari.dispatches.size();
        f.cycle();
        QCOMPARE(f.manager.tabs().mid(0, 3), before);
        QCOMPARE(f.manager.tabs().size(), 4);
        QVERIFY(!before.contains(f.manager.tabs()[3]));
        QCOMPARE(f.setIds(mark).size(), 4);
        QCOMPARE(f.setIds(mark).last().page, f.safari.pages(added)[0]);
        QCOMPARE(f.manager.messageQueue().value(before[1]).size(), 1);

        // Closing a tab moves the later ones down an index, each keeping its identifier.
        f.safari.closeTab(f.safari.tabs(f.window)[0]);
        f.cycle();
        QCOMPARE(f.manager.tabs(), (QStringList { before[1], before[2], f.manager.tabs()[2] }));
    }

    void refreshRules()
    {
        Fixture f;
        f.safari.addTab(f.window, QUrl("https://example.com"));
        f.safari.addTab(f.window, QUrl("https://example.org"));
        f.cycle();
        const QStringList ids = f.manager.tabs();

        // Unchanged and clean: a cycle runs but sends nothing.
        qsizetype mark = f.safari.dispatches.size();
        f.cycle();
        QCOMPARE(f.setIds(mark).size(), 0);

        // A forced refresh while a cycle runs does nothing.
        f.safari.holdCompletions(true);
        f.clock.advance(std::chrono::milliseconds(QMTabManager::RefreshSpacingMs));
        f.manager.refreshTabs(false);
        QVERIFY(!f.manager.isRefreshTabReady());
        f.manager.refreshTabs(true);
        QVERIFY(!f.manager.tabsDirty());
        f.safari.holdCompletions(false);
        f.safari.releaseCompletions();
        settleTabs();
        QVERIFY(f.manager.isRefreshTabReady());
        QCOMPARE(f.setIds(mark).size(), 0);

        // When idle it resends the same identities.
        f.manager.refreshTabs(true);
        settleTabs();
        QCOMPARE(f.setIds(mark).size(), 2);
        QCOMPARE(f.manager.tabs(), ids);

        // Two unforced refreshes 1 s apart start one cycle.
        mark = f.safari.dispatches.size();
        f.clock.advance(std::chrono::milliseconds(QMTabManager::RefreshSpacingMs));
        f.manager.setTabsDirty(true);
        f.manager.refreshTabs(false);
        settleTabs();
        QCOMPARE(f.setIds(mark).size(), 2);
        f.clock.advance(std::chrono::milliseconds(1000));
        f.manager.setTabsDirty(true);
        f.manager.refreshTabs(false);
        settleTabs();
        QCOMPARE(f.setIds(mark).size(), 2);
    }

    void silentPageDiesOnTheTwentyNinthStaleTick()
    {
        Fixture f;
        const QString closing = f.safari.addTab(f.window, QUrl("https://gone.example"));
        f.safari.addTab(f.window, QUrl("https://kept.example"));
        f.manager.start();
        settleTabs();
        f.clock.advance(std::chrono::milliseconds(2550));
        settleTabs();
        QCOMPARE(f.manager.tabs().size(), 2);
        const QString dead = f.manager.tabs()[0];
        const QString kept = f.manager.tabs()[1];
        auto keptPage = f.safari.page(f.safari.pages(f.safari.tabs(f.window)[1])[0]);

        // The dead page has a queued message and a request waiting for its reply.
        QMTabHandler deadTab(dead, &f.manager);
        QMTabHandler keptTab(kept, &f.manager);
        f.adapter.sendToPage(QJsonObject { { "command", "ask" } }, deadTab, [](const std::optional<QJsonValue>&) {});
        f.adapter.sendToPage(QJsonObject { { "command", "ask" } }, keptTab, [](const std::optional<QJsonValue>&) {});
        f.safari.closeTab(closing);
        LogStore::shared().clear();

        int ticks = 0;
        while (!f.events.log.contains("removed " + dead) && ticks < 100) {
            const int countBefore = f.manager.pendingDeletion().value(dead);
            f.manager.dispatchQueuedMessages(*keptPage, poll(kept));
            f.clock.advance(std::chrono::milliseconds(QMTabManager::PruneTimeMs));
            settleTabs();
            ++ticks;
            if (f.events.log.contains("removed " + dead)) {
                QCOMPARE(countBefore, QMTabManager::DeletePruneTicks - 1);
            }
        }
        QVERIFY(ticks < 100);
        QCOMPARE(f.events.log, (QStringList { "after-submit " + dead, "removed " + dead }));
        QStringList pruning;
        for (const QString& line : test::logLines(u"Autofill", LogLevel::Debug)) {
            if (line.contains("page: ")) {
                pruning.append(line);
            }
        }
        QCOMPARE(pruning,
            (QStringList { "Pruning dead page, creating page: " + dead,
                "Successfully created page: " + dead + " hash:" + QString::number(qHash(dead)),
                "Removing page: " + dead, "Successfully removed page: " + dead }));
        QVERIFY(!f.manager.tabIdCache().contains(dead));
        QVERIFY(!f.manager.pendingDeletion().contains(dead));
        QVERIFY(!f.manager.messageQueue().contains(dead));
        QCOMPARE(f.adapter.pendingCallbacks(), 1);
        // The page that kept polling was never counted, and its tab is checked in afresh.
        QVERIFY(!f.manager.pendingDeletion().contains(kept));
        QCOMPARE(f.manager.tabIdCache().value(kept), f.clock.now());
        QCOMPARE(f.manager.tabs(), QStringList { kept });
    }

    void pollDispatchesTheQueueInOrder()
    {
        Fixture f;
        const QString tab = f.safari.addTab(f.window, QUrl("https://example.com"));
        const QString pageHandle = f.safari.pages(tab)[0];
        auto page = f.safari.page(pageHandle);

        QMTabHandler handler(QStringLiteral("TAB-A"), &f.manager);
        f.adapter.sendToPage(QJsonObject { { "command", "first" } }, handler);
        f.adapter.sendToPage(QJsonObject { { "command", "second" } }, handler);
        f.manager.queueMessage(QJsonObject { { "message", "named" }, { "x", 1 } }, "TAB-A");

        f.manager.dispatchQueuedMessages(*page, poll("TAB-A"));
        QCOMPARE(f.safari.dispatches.size(), 3);
        QCOMPARE(JSONValue::parse(f.safari.dispatches[0].userInfo->value("actualMessage").toString()),
            QJsonValue(QJsonObject { { "command", "first" } }));
        QCOMPARE(JSONValue::parse(f.safari.dispatches[1].userInfo->value("actualMessage").toString()),
            QJsonValue(QJsonObject { { "command", "second" } }));
        QCOMPARE(f.safari.dispatches[0].name, QString());
        QCOMPARE(f.safari.dispatches[2].name, QStringLiteral("named"));

        // Emptied, not removed; polling again sends nothing.
        QVERIFY(f.manager.messageQueue().contains("TAB-A"));
        f.manager.dispatchQueuedMessages(*page, poll("TAB-A"));
        f.manager.dispatchQueuedMessages(*page, poll("TAB-B"));
        QCOMPARE(f.safari.dispatches.size(), 3);
        QCOMPARE(f.manager.tabIdCache().value("TAB-B"), f.clock.now());
    }

    // Polls log what they hand out while debug output is on, never a secret; with it off, nothing.
    void pollsLogAtDebugLevelWithSecretsRedacted()
    {
        Fixture f;
        auto page = f.safari.page(f.safari.pages(f.safari.addTab(f.window, QUrl("https://example.com")))[0]);
        const auto queueSecrets = [&f] {
            QMTabHandler handler(QStringLiteral("TAB-A"), &f.manager);
            // An envelope carries its message as text; a message may also be queued as it is.
            f.adapter.sendToPage(
                QJsonObject { { "command", "fill" }, { "username", "ann" }, { "password", "Hunter-2-Secret" } },
                handler);
            f.manager.queueMessage(QJsonObject { { "message", "named" }, { "PIN", "2468" },
                                       { "nested", QJsonObject { { "nonce", "N0NCE" } } } },
                "TAB-A");
        };

        QLoggingCategory::setFilterRules(QStringLiteral("com.quillmar.quillmarGo.Autofill.debug=true"));
        LogStore::shared().clear();
        queueSecrets();
        f.manager.dispatchQueuedMessages(*page, poll("TAB-B"));
        f.manager.dispatchQueuedMessages(*page, poll("TAB-A"));
        // The queue is empty now: a further poll logs nothing.
        f.manager.dispatchQueuedMessages(*page, poll("TAB-A"));
        const QStringList lines = test::logLines(u"Autofill", LogLevel::Debug);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith("No messages for tabId: TAB-B messages: "), qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith("Dispatching Message: "), qPrintable(lines[1]));
        QCOMPARE(lines[1], u"Dispatching Message: <private> to name:  msgDict: <private>"_qs);
        QCOMPARE(lines[2], u"Dispatching Message: <private> to name: named msgDict: <private>"_qs);
        // What a page is sent (the user name it fills, its secrets) is private.
        for (const QString& line : lines) {
            QVERIFY2(line.contains("<private>"), qPrintable(line));
            for (const char* secret : { "Hunter-2-Secret", "2468", "N0NCE", "ann" }) {
                QVERIFY2(!line.contains(QLatin1String(secret)), qPrintable(line));
            }
        }

        // Without a rule, as a user runs it: nothing is built.
        QLoggingCategory::setFilterRules(QString());
        LogStore::shared().clear();
        queueSecrets();
        f.manager.dispatchQueuedMessages(*page, poll("TAB-B"));
        f.manager.dispatchQueuedMessages(*page, poll("TAB-A"));
        QCOMPARE(f.safari.dispatches.size(), 4);
        QCOMPARE(test::logLines(u"Autofill"), QStringList());
    }

    void broadcastSkipsAndForgetsOldCheckIns()
    {
        Fixture f;
        auto page = f.safari.page(f.safari.pages(f.safari.addTab(f.window, QUrl("https://example.com")))[0]);
        f.manager.dispatchQueuedMessages(*page, poll("OLD"));
        f.clock.advance(std::chrono::seconds(2));
        f.manager.dispatchQueuedMessages(*page, poll("RECENT"));
        f.clock.advance(std::chrono::seconds(59));

        f.manager.broadcast(QJsonObject { { "command", "connected-can-start" } });
        QVERIFY(!f.manager.tabIdCache().contains("OLD"));
        QVERIFY(!f.manager.messageQueue().contains("OLD"));
        const auto queued = f.manager.messageQueue().value("RECENT");
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued[0]->toObject().value("messageID").toString(), QString());
    }

    void setTabIdAndActivePage()
    {
        Fixture f;
        f.safari.addTab(f.window, QUrl("https://example.com"));
        f.safari.addTab(f.window, QUrl("https://example.org"));
        f.cycle();
        QVERIFY(!f.manager.setTabId("X", -1));
        QVERIFY(!f.manager.setTabId("X", 2));
        QVERIFY(f.manager.setTabId("X", 1));
        QCOMPARE(f.manager.tabs()[1], QStringLiteral("X"));

        f.manager.setActivePage("");
        f.manager.setActivePage("X");
        f.manager.setActivePage("X");
        QCOMPARE(f.events.log, (QStringList { "activated X", "active X" }));
        QCOMPARE(f.manager.activePage(), QStringLiteral("X"));
    }
};

QTEST_GUILESS_MAIN(TestTabManager)
#include "TestTabManager.moc"
