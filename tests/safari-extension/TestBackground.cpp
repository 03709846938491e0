#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "platform/Safari/memory/MemorySafari.h"
#include "safari-extension/Models/MessageHandler/MHHelper.h"
#include "safari-extension/Models/MessageHandler/MHInterface.h"
#include "safari-extension/Models/MessageHandler/MHOpenURL.h"
#include "safari-extension/Models/MessageHandler/MHRequestPopupMessage.h"
#include "safari-extension/Models/MessageHandler/VersionCheck.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMExtensionManager.h"
#include "safari-extension/Models/QMLink.h"
#include "safari-extension/Models/QMTabInterface.h"
#include "tests/safari-extension/HandlerFixture.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace quillmar::safari;
using platform::MemorySafari;

namespace {

class RecordingTab : public QMTabInterface {
public:
    QString tabId() const override { return QStringLiteral("TAB-1"); }
    void send(const std::optional<QJsonValue>& message) override { sent.append(message.value_or(QJsonValue())); }
    QList<QJsonValue> sent;
};

QJsonObject resetData(bool reset)
{
    return { { "resetSecureData", reset } };
}

} // namespace

class TestBackground : public QObject {
    Q_OBJECT

    struct Fixture {
        test::ManualClock clock;
        MemorySafari safari;
        QMExtensionManager manager { safari, clock };
        QMBackground& background = *manager.background();
        test::ScriptedLink link;
        QStringList printed;

        QList<QMBackground::ConnectedStart> requested;

        Fixture()
        {
            background.setPrinter([this](const QString& line) { printed.append(line); });
            QObject::connect(&background, &QMBackground::connectedCanStartRequested, &background,
                [this](bool activeTab, const QStringList& tabIDs, const QJsonObject& data) {
                    requested.append({ {}, activeTab, tabIDs, data });
                });
        }
        QMTabHandler tab(const QString& id) { return QMTabHandler(id, &manager.tabManager()); }
        QList<QMBackground::ConnectedStart> starts() const { return requested; }
    };

private Q_SLOTS:
    void urlLocks()
    {
        Fixture f;
        QVERIFY(f.background.lock("A", "https://example.com/"));
        QVERIFY(!f.background.lock("A", "https://example.com/"));
        QVERIFY(f.background.lock("B", "https://example.com/"));
        QCOMPARE(f.background.urlsConnected.value("A"), QStringList { "https://example.com/" });

        f.background.unlock("A", QStringLiteral("https://other.example/"));
        QCOMPARE(f.background.urlsConnected.value("A").size(), 1);
        f.background.unlock("A", QStringLiteral("https://example.com/"));
        QVERIFY(f.background.urlsConnected.contains("A"));
        QVERIFY(f.background.urlsConnected.value("A").isEmpty());

        // An emptied list counts as no connected page: activation starts the tab.
        f.background.tabActivated(f.tab("A"));
        f.background.tabActivated(f.tab("B"));
        QCOMPARE(f.starts().size(), 1);
        QCOMPARE(f.starts()[0].tabIDs, QStringList { "A" });
        QCOMPARE(f.starts()[0].activeTab, false);
        QCOMPARE(f.starts()[0].data, resetData(false));

        f.background.unlock("B", std::nullopt);
        QVERIFY(!f.background.urlsConnected.contains("B"));
    }

    void activePage()
    {
        Fixture f;
        f.background.lock("A", "");
        f.background.requiresInteractionForAutoSubmit.insert("A", true);
        f.background.setActivePage(f.tab("A"));
        QVERIFY(f.starts().isEmpty());
        QVERIFY(f.printed.isEmpty());
        QVERIFY(!f.background.requiresInteractionForAutoSubmit.contains("A"));

        f.background.lock("B", "https://example.com/");
        f.background.setActivePage(f.tab("B"));
        QCOMPARE(f.printed.size(), 1);
        QCOMPARE(f.starts().size(), 1);
        QCOMPARE(f.starts()[0].tabIDs, QStringList { "B" });
    }

    void linkAvailability()
    {
        Fixture f;
        f.background.lock("A", "https://example.com/");
        f.background.lock("B", "https://example.org/");
        f.background.emulateLock.insert("A", true);
        f.background.focusManager.addFocusHandler("A", [] {});

        f.background.setWebsocketAvailable(true);
        QVERIFY(f.starts().isEmpty());

        f.background.setWebsocketAvailable(false);
        QVERIFY(f.background.emulateLock.isEmpty());
        QVERIFY(f.background.focusManager.emulateQueue().isEmpty());
        QVERIFY(!f.background.websocketAvailable);
        QCOMPARE(f.starts().size(), 1);
        QCOMPARE(f.starts()[0].activeTab, true);
        QCOMPARE(f.starts()[0].tabIDs, (QStringList { "A", "B" }));
        QCOMPARE(f.starts()[0].data, resetData(true));
    }

    void refreshContent_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QList<QStringList>>("started");

        // A: example.com; B: mail.example.com twice; C: an emptied list; D: example.org.
        QTest::newRow("no urls: every tab with an entry")
            << QStringList {} << QList<QStringList> { { "A", "B", "C", "D" } };
        QTest::newRow("same host first") << QStringList { "https://example.com/login" }
                                         << QList<QStringList> { { "A" } };
        QTest::newRow("same site, listed per match")
            << QStringList { "https://www.example.com/" } << QList<QStringList> { { "A", "B", "B" } };
        QTest::newRow("each url in turn") << QStringList { "https://mail.example.com/", "example.org",
            "unknown.example" } << QList<QStringList> { { "B", "B" }, { "D" } };
    }
    void refreshContent()
    {
        QFETCH(QStringList, urls);
        QFETCH(QList<QStringList>, started);
        Fixture f;
        f.background.lock("A", "https://example.com/");
        f.background.lock("B", "https://mail.example.com/inbox");
        f.background.lock("B", "https://mail.example.com/sent");
        f.background.lock("C", "https://example.com/");
        f.background.unlock("C", QStringLiteral("https://example.com/"));
        f.background.lock("D", "https://example.org/");

        f.background.refreshContentTrigger(true, urls);
        QCOMPARE(f.starts().size(), started.size());
        for (qsizetype i = 0; i < started.size(); ++i) {
            QCOMPARE(f.starts()[i].tabIDs, started[i]);
            QCOMPARE(f.starts()[i].data, resetData(true));
            QCOMPARE(f.starts()[i].activeTab, urls.isEmpty());
        }
    }

    void sameSiteIsNotSameHost()
    {
        Fixture f;
        f.background.lock("M", "https://mail.example.com/");
        const auto [sameHost, sameSite] = f.background.tabsMatching("https://example.com/");
        QVERIFY(sameHost.isEmpty());
        QCOMPARE(sameSite, QStringList { "M" });
    }

    void tabRemovedClearsOnlyItsState()
    {
        Fixture f;
        const QString t = "A";
        f.background.lock(t, "https://example.com/");
        f.background.requiresInteractionForAutoSubmit.insert(t, true);
        f.background.resetCredSubmittedOnPreviousPage.insert(t, true);
        f.background.credSubmittedOnPreviousPage.insert(t, QJsonObject { { "username", "ann" } });
        f.background.usernameSubmittedOnPreviousPage.insert(t, true);
        f.background.rememberPasswordData.insert(t, std::make_shared<JSONWrapper>());
        f.background.emulateLock.insert(t, true);
        f.background.focusManager.addFocusHandler(t, [] {});
        f.background.processPageAfterSubmitLock.insert(t, {});
        f.background.processRememberPasswordLock.insert(t, true);
        f.background.nextPageDataCache.insert(t, QJsonObject {});
        f.background.oneTimeAuth.insert(t, true);
        f.background.startProcessPageAfterSubmitQueue.insert(t, [] {});
        f.background.lock("B", "https://example.com/");

        f.background.tabRemoved(f.tab(t));
        QVERIFY(!f.background.urlsConnected.contains(t));
        QVERIFY(!f.background.requiresInteractionForAutoSubmit.contains(t));
        QVERIFY(!f.background.resetCredSubmittedOnPreviousPage.contains(t));
        QVERIFY(!f.background.credSubmittedOnPreviousPage.contains(t));
        QVERIFY(!f.background.usernameSubmittedOnPreviousPage.contains(t));
        QVERIFY(!f.background.rememberPasswordData.contains(t));
        QVERIFY(!f.background.emulateLock.contains(t));
        QVERIFY(f.background.focusManager.emulateQueue().isEmpty());
        QVERIFY(f.background.processPageAfterSubmitLock.contains(t));
        QVERIFY(f.background.processRememberPasswordLock.contains(t));
        QVERIFY(f.background.nextPageDataCache.contains(t));
        QVERIFY(f.background.oneTimeAuth.contains(t));
        QVERIFY(f.background.startProcessPageAfterSubmitQueue.contains(t));
        QVERIFY(f.background.urlsConnected.contains("B"));
    }

    void workWaitsForThePopoverToClose()
    {
        Fixture f;
        QStringList ran;
        f.background.popupOpen = true;
        for (const char* name : { "one", "two", "three" }) {
            f.background.runWhenPopupClosed([&ran, name] { ran.append(name); });
        }
        QVERIFY(ran.isEmpty());
        f.background.popupOpen = false;
        f.background.runNextOnPopupClosedQueue();
        QCOMPARE(ran, (QStringList { "one", "two", "three" }));
        QVERIFY(f.background.onPopupClosedQueue.isEmpty());

        // Closed: at once.
        f.background.runWhenPopupClosed([&ran] { ran.append("four"); });
        QCOMPARE(ran.size(), 4);
    }

    void timersFireOnceAndStayListed()
    {
        Fixture f;
        int fired = 0;
        const QString id = f.background.addTimer(0.25, [&fired] { ++fired; });
        f.clock.advance(std::chrono::milliseconds(249));
        QCOMPARE(fired, 0);
        f.clock.advance(std::chrono::seconds(5));
        QCOMPARE(fired, 1);
        QVERIFY(f.background.timerDict.contains(id));
        QVERIFY(f.background.licenseAgreementPending());
    }

    void handlersByExactName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");

        for (const char* name : { "content-loaded", "request-content-start", "cache-next-page-data", "get-vault-object",
                 "clear-url-locks", "delayed-process-page-after-submit", "process-page-after-submit-response",
                 "auth-vault-password", "start-typing", "emulate-keyboard", "stop-typing", "ws-command" }) {
            QTest::newRow(name) << name << "handler";
        }
        QTest::newRow("request-popup-message") << "request-popup-message"
                                               << "popup";
        QTest::newRow("open-url") << "open-url"
                                  << "open-url";
        QTest::newRow("ignore") << "ignore"
                                << "ignore";
        QTest::newRow("letter case differs") << "Open-URL"
                                             << "none";
        QTest::newRow("unknown") << "mystery"
                                 << "none";
        QTest::newRow("two words, not ws-command") << "run open-app"
                                                   << "none";
    }
    void handlersByExactName()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        Fixture f;
        auto handler = MHHelper::makeHandler(&f.background, QJsonObject { { "command", name } },
            std::make_shared<RecordingTab>(), name, [](const std::optional<QJsonValue>&) {});
        const QString actual = !handler                           ? "none"
            : dynamic_cast<MHRequestPopupMessage*>(handler.get()) ? "popup"
            : dynamic_cast<MHOpenURL*>(handler.get())             ? "open-url"
            : dynamic_cast<MHIgnore*>(handler.get())              ? "ignore"
            : dynamic_cast<MHDummy*>(handler.get())               ? "dummy"
                                                                  : "handler";
        QCOMPARE(actual, kind);
        if (handler) {
            QCOMPARE(handler->task, name);
            QCOMPARE(handler->background.data(), &f.background);
        }
    }

    void forwarding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withLink");
        QTest::addColumn<QString>("forwarded");
        QTest::addColumn<bool>("replied");

        QTest::newRow("reply wanted, runs of spaces")
            << "ws-command  open-app   callback" << true << "open-app" << true;
        QTest::newRow("fourth word ignored")
            << "ws-command save-vault-object-p2 callback more" << true << "save-vault-object-p2" << true;
        QTest::newRow("no reply") << "ws-command send-to-api" << true << "send-to-api" << false;
        QTest::newRow("third word not callback") << "ws-command open-app later" << true << "open-app" << false;
        QTest::newRow("not a command a page may send") << "ws-command get-vault-object callback" << true << "" << false;
        QTest::newRow("typing is not forwarded") << "ws-command type-in-window" << true << "" << false;
        QTest::newRow("no link") << "ws-command open-app callback" << false << "" << false;
    }
    void forwarding()
    {
        QFETCH(QString, name);
        QFETCH(bool, withLink);
        QFETCH(QString, forwarded);
        QFETCH(bool, replied);
        Fixture f;
        if (withLink) {
            f.manager.setWebsocketWrapper(&f.link);
        }
        auto tab = std::make_shared<RecordingTab>();
        QList<QJsonValue> replies;
        const QJsonObject request { { "command", name }, { "data", QJsonObject { { "page", "password-manager" } } } };
        f.background.handleMessage(request, tab,
            [&](const std::optional<QJsonValue>& reply) { replies.append(reply.value_or(QJsonValue())); });
        // Nothing bounces back to the page: the forwarding form always gets a (doing-nothing) handler.
        QVERIFY(tab->sent.isEmpty());
        if (forwarded.isEmpty()) {
            QVERIFY(f.link.sent.isEmpty());
            return;
        }
        QCOMPARE(f.link.sent.size(), 1);
        QCOMPARE(f.link.sent[0].message,
            QJsonValue(
                QJsonObject { { "command", forwarded }, { "data", QJsonObject { { "page", "password-manager" } } } }));
        QCOMPARE(bool(f.link.sent[0].callback), replied);
        if (replied) {
            f.link.sent[0].callback(QJsonObject { { "data", QJsonObject { { "status", 0 } } } });
            QCOMPARE(replies, (QList<QJsonValue> { QJsonObject { { "data", QJsonObject { { "status", 0 } } } } }));
        }
    }

    void versionAtLeast_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("atLeast");

        for (const char* version : { "2.6", "2.6.0", "2.6.1", "2.7", "3", "10.0", "+2.6", "2.+7", "3.\t1" }) {
            QTest::newRow(version) << version << true;
        }
        // A component that is not exactly a sign and digits is 0, white space or other digits included.
        for (const char* version : { "2.5", "2.5.9", "1.9", "2", "2.x", "", "-3.9", "2.99999999999999999999", "2.\t7",
                 "2.7\n", "2. 7", "2.\xd9\xa7", "2.+", "2.0x7" }) {
            QTest::newRow(version) << version << false;
        }
    }
    void versionAtLeast()
    {
        QFETCH(QString, version);
        QFETCH(bool, atLeast);
        QCOMPARE(safari::versionAtLeast("2.6", version), atLeast);
    }

    void openUrl_data()
    {
        QTest::addColumn<QJsonValue>("url");
        QTest::addColumn<bool>("opened");

        QTest::newRow("https") << QJsonValue("https://example.com/help") << true;
        QTest::newRow("http") << QJsonValue("http://example.org") << true;
        QTest::newRow("file") << QJsonValue("file:///etc/passwd") << false;
        QTest::newRow("script") << QJsonValue("javascript:alert(1)") << false;
        QTest::newRow("no host") << QJsonValue("https://") << false;
        QTest::newRow("not a url") << QJsonValue("https://exa mple.com") << false;
        QTest::newRow("empty") << QJsonValue("") << false;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void openUrl()
    {
        QFETCH(QJsonValue, url);
        QFETCH(bool, opened);
        Fixture f;
        QJsonObject data;
        if (!url.isUndefined()) {
            data.insert("url", url);
        }
        auto tab = std::make_shared<RecordingTab>();
        f.background.handleMessage(QJsonObject { { "command", "open-url" }, { "data", data } }, tab, {});
        QCOMPARE(f.safari.openedWindows.size(), opened ? 1 : 0);
        if (opened) {
            QCOMPARE(f.safari.openedWindows[0], QUrl(url.toString()));
        }
        QVERIFY(tab->sent.isEmpty());
    }

    void requestPopupMessageEmptiesIt()
    {
        Fixture f;
        auto tab = std::make_shared<RecordingTab>();
        bool answered = false;
        const QJsonObject request { { "command", "request-popup-message" } };
        f.background.handleMessage(request, tab, [&](const std::optional<QJsonValue>&) { answered = true; });
        QVERIFY(f.link.popupMessages.isEmpty());
        f.manager.setWebsocketWrapper(&f.link);
        f.background.handleMessage(request, tab, [&](const std::optional<QJsonValue>&) { answered = true; });
        QCOMPARE(f.link.popupMessages, QList<QJsonValue> { QJsonArray() });
        QVERIFY(!answered);
    }
};

QTEST_GUILESS_MAIN(TestBackground)
#include "TestBackground.moc"
