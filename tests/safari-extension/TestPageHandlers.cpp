#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "core/Vault/VaultUser.h"
#include "safari-extension/Models/MessageHandler/MHGetVaultObject.h"
#include "safari-extension/Models/QMUtils.h"
#include "tests/safari-extension/HandlerFixture.h"
#include "tests/support/LogLines.h"

using namespace quillmar;
using namespace quillmar::safari;
using test::HandlerFixture;

namespace {

QJsonObject credential(const QString& username, const QString& url, const QJsonArray& users = {}, int uses = -1)
{
    QJsonObject object { { "credId", QString(username + "-id") }, { "username", username },
        { "usages", QJsonArray { QJsonObject { { "type", "credWeb" }, { "url", url } } } }, { "users", users } };
    if (uses >= 0) {
        object.insert("meta",
            QJsonArray { QJsonObject { { "type", "credentialHistory" } },
                QJsonObject { { "type", "usageCount" }, { "data", QJsonObject { { "counter", uses } } } } });
    }
    return object;
}

QJsonObject member(const QString& email, qint64 permission, const QString& userId = "u-1")
{
    return { { "email", email }, { "permission", permission }, { "userId", userId } };
}

QJsonArray lookupFor(const QString& url)
{
    return { QJsonObject { { "type", "credWeb" }, { "url", url } } };
}

QStringList usernames(const QJsonValue& reply)
{
    QStringList names;
    for (const QJsonValue& each : JSONValue::member(reply, "credentials").toArray()) {
        names.append(JSONValue::textValue(JSONValue::member(each, "username")));
    }
    return names;
}

constexpr qint64 Owner = 2147483647;
const QString Page = "https://shop.example.com/login";

} // namespace

class TestPageHandlers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What the handlers log of a page's messages and the application's answers: the data private, only
    // what names it shown. The lines of every message and every start are not even built without debug output.
    void handlerLogLines_data()
    {
        const QString secret = QStringLiteral("Hunter-2-Secret");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("onlyWithDebugOutput");
        const QJsonValue none = QJsonValue::Undefined;
        QTest::newRow("any message") << "mystery" << QJsonValue(QJsonObject { { "username", secret } }) << none
                                     << "messageHandler: <private> command: mystery" << true;
        QTest::newRow("page start") << "request-content-start"
                                    << QJsonValue(
                                           QJsonObject { { "urlWithPath", QString("https://a.example/?u=" + secret) } })
                                    << none << "545545: <private> (request-content-start)" << true;
        QTest::newRow("next page's cache")
            << "cache-next-page-data" << QJsonValue(QJsonObject { { "username", secret } }) << none
            << "Current nextPageDataCache: <private> (0 entries)" << true;
        QTest::newRow("next page's data of no kind")
            << "cache-next-page-data" << QJsonValue(QJsonObject { { "other", secret } }) << none
            << "unknown data type: <private> members: other" << false;
        QTest::newRow("typing") << "emulate-keyboard" << QJsonValue(QJsonObject { { "text", secret } }) << none
                                << "TypeInWindow: <private> members: text, triggerFocus" << false;
        const QJsonValue lookup(QJsonArray { QJsonObject { { "type", "credWeb" }, { "url", "https://a.example/" } } });
        const QJsonValue credentials(QJsonObject { { "data",
            QJsonObject { { "credentials",
                QJsonArray { QJsonObject { { "password", secret }, { "usernames", QJsonArray { secret } } } } } } } });
        QTest::newRow("credential lookup")
            << "get-vault-object" << lookup << none << "Requesting data for: <private> (1 entries)" << true;
        QTest::newRow("credentials found")
            << "get-vault-object" << lookup << credentials << "Incoming: <private>" << true;
    }
    void handlerLogLines()
    {
        QFETCH(QString, command);
        QFETCH(QJsonValue, data);
        QFETCH(QJsonValue, answer);
        QFETCH(QString, line);
        QFETCH(bool, onlyWithDebugOutput);
        const auto happen = [&] {
            HandlerFixture f;
            f.send("T", command, data);
            if (!answer.isUndefined()) {
                QCOMPARE(f.link.sent.size(), 1);
                f.link.answer(0, answer);
            }
        };
        QLoggingCategory::setFilterRules(QStringLiteral("com.quillmar.quillmarGo.Autofill.debug=true"));
        const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        LogStore::shared().clear();
        happen();
        QStringList lines = test::logLines(u"Autofill");
        QVERIFY2(lines.contains(line), qPrintable(lines.join(u'\n')));
        QVERIFY(!lines.join(u'\n').contains(u"Hunter-2-Secret"));

        QLoggingCategory::setFilterRules(QString());
        LogStore::shared().clear();
        happen();
        lines = test::logLines(u"Autofill");
        QCOMPARE(lines.contains(line), !onlyWithDebugOutput);
        QVERIFY(!lines.join(u'\n').contains(u"Hunter-2-Secret"));
    }

    void contentLoaded()
    {
        HandlerFixture f;
        f.groupDefaults.setRawValue("licenseAgreement", false);
        const QJsonObject page { { "urlWithPath", Page } };
        f.send("T", "content-loaded", page);
        QCOMPARE(f.lastReply("T"), QJsonValue(QJsonObject { { "start", false } }));
        QVERIFY(f.background.urlsConnected.isEmpty());

        f.groupDefaults.setRawValue("licenseAgreement", true);
        int started = 0;
        f.background.startProcessPageAfterSubmitQueue.insert("T", [&started] { ++started; });
        f.background.credSubmittedOnPreviousPage.insert("T", QJsonObject { { "processed", false } });
        // A frame connects first: its URL is locked, the queued start waits for the top page.
        f.send(
            "T", "content-loaded", QJsonObject { { "urlWithPath", "https://ads.example.net/" }, { "inIframe", true } });
        QCOMPARE(f.lastReply("T"), QJsonValue(QJsonObject { { "start", true } }));
        QCOMPARE(started, 0);
        QVERIFY(f.background.resetCredSubmittedOnPreviousPage.value("T"));

        f.background.resetCredSubmittedOnPreviousPage.remove("T");
        f.send("T", "content-loaded", page);
        QCOMPARE(f.lastReply("T"), QJsonValue(QJsonObject { { "start", true } }));
        QCOMPARE(started, 1);
        QCOMPARE(f.background.urlsConnected.value("T"), (QStringList { "https://ads.example.net/", Page }));

        // The same URL again: an answer, nothing more.
        f.background.resetCredSubmittedOnPreviousPage.remove("T");
        f.send("T", "content-loaded", page);
        QCOMPARE(f.lastReply("T"), QJsonValue(QJsonObject { { "start", true } }));
        QCOMPARE(started, 1);
        QVERIFY(!f.background.resetCredSubmittedOnPreviousPage.contains("T"));
    }

    void nextPageData()
    {
        HandlerFixture f;
        const QJsonObject parsed { { "subdomain", "shop" }, { "domain", "example" }, { "tld", "com" } };
        const QJsonObject start { { "urlWithPath", Page }, { "parsedURL", parsed } };

        // A credential wins over a username in the same message, and comes with every start.
        f.send("T", "cache-next-page-data",
            QJsonObject { { "nextPageCredential", QJsonObject { { "username", "ann" } } }, { "username", "bob" } });
        QCOMPARE(f.background.nextPageDataCache.value("T")[u"type"], QJsonValue("credential"));
        QVERIFY(f.background.usernameSubmittedOnPreviousPage.value("T"));
        for (int i = 0; i < 2; ++i) {
            f.send("T", "request-content-start", start);
            const QJsonValue reply = f.lastReply("T").value();
            QCOMPARE(JSONValue::member(reply, "nextPageCredential"), QJsonValue(QJsonObject { { "username", "ann" } }));
            QCOMPARE(JSONValue::member(reply, "usernameSubmittedOnPreviousPage"), QJsonValue(true));
            QCOMPARE(JSONValue::member(reply, "cachedUsername"), QJsonValue(QJsonObject()));
        }

        // A username is used once, with the URL it came with.
        f.send("T", "cache-next-page-data", QJsonObject { { "username", "ann" }, { "url", "https://a.example.com/" } });
        f.send("T", "request-content-start", start);
        QCOMPARE(JSONValue::member(f.lastReply("T").value(), "cachedUsername"), QJsonValue("ann"));
        QCOMPARE(JSONValue::member(f.lastReply("T").value(), "url"), QJsonValue("https://a.example.com/"));
        f.send("T", "request-content-start", start);
        QCOMPARE(JSONValue::member(f.lastReply("T").value(), "cachedUsername"), QJsonValue(QJsonObject()));
        QVERIFY(!f.lastReply("T")->toObject().contains("url"));

        // A login error of false is still an entry; it leaves the username flag alone.
        f.background.usernameSubmittedOnPreviousPage.remove("T");
        f.send("T", "cache-next-page-data", QJsonObject { { "showLoginErrorNotification", false } });
        QCOMPARE(f.background.nextPageDataCache.value("T"),
            QJsonValue(QJsonObject { { "type", "login-error" }, { "data", false } }));
        QVERIFY(!f.background.usernameSubmittedOnPreviousPage.contains("T"));
        f.send("T", "request-content-start", start);
        QCOMPARE(JSONValue::member(f.lastReply("T").value(), "showLoginErrorNotification"), QJsonValue(false));
        QVERIFY(!f.background.nextPageDataCache.contains("T"));

        // Nothing known: nothing stored, nothing answered.
        const auto answers = f.replies.value("T").size();
        f.send("T", "cache-next-page-data", QJsonObject { { "other", 1 } });
        QVERIFY(!f.background.nextPageDataCache.contains("T"));
        QCOMPARE(f.replies.value("T").size(), answers);
    }

    void typingWaitsForActivationAndThePopover()
    {
        HandlerFixture f;
        const QString tabHandle = f.safari.addTab(f.safari.addWindow(), QUrl(Page));
        const auto page = f.safari.page(f.safari.pages(tabHandle)[0]);
        f.safari.holdCompletions(true);

        // Nothing waits: the browser is not asked.
        f.background.focusManager.runPendingFocus(page, *f.tab("T"));
        QCOMPARE(f.safari.heldCompletions(), 0);

        f.send("T", "start-typing");
        f.background.popupOpen = true;
        f.background.focusManager.runPendingFocus(page, *f.tab("T"));
        f.releaseBrowserOnce(); // the page's tab
        QCOMPARE(f.safari.activations, QStringList { tabHandle });
        QVERIFY(f.replies.value("T").isEmpty());
        f.releaseBrowserOnce(); // activated: granted, but the popover is open
        QVERIFY(f.replies.value("T").isEmpty());
        QVERIFY(!f.background.emulateLock.contains("T"));
        f.background.popupOpen = false;
        f.background.runNextOnPopupClosedQueue();
        QCOMPARE(f.lastReply("T"), QJsonValue(QJsonObject { { "focused", true } }));
        QVERIFY(f.background.emulateLock.value("T"));
        QVERIFY(f.background.focusManager.emulateQueue().isEmpty());

        f.send("T", "stop-typing");
        QCOMPARE(f.lastReply("T"), QJsonValue(false));
        QVERIFY(!f.background.emulateLock.contains("T"));
        // A tab that never asked: false, nothing else.
        f.send("U", "stop-typing");
        QCOMPARE(f.lastReply("U"), QJsonValue(false));
    }

    void emulateKeyboard_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<bool>("typed");

        QTest::newRow("done") << QJsonValue(QJsonObject { { "data", QJsonObject { { "status", 0 } } } }) << true;
        QTest::newRow("no permission") << QJsonValue(QJsonObject { { "data", QJsonObject { { "status", -110 } } } })
                                       << false;
        QTest::newRow("error reply") << QJsonValue(QJsonObject {
            { "status", -1 }, { "command", "type-in-window" }, { "data", QJsonObject { { "status", -1 } } } })
                                     << false;
        QTest::newRow("status as text") << QJsonValue(QJsonObject { { "data", QJsonObject { { "status", "0" } } } })
                                        << false;
        QTest::newRow("no status") << QJsonValue(QJsonObject { { "data", QJsonObject() } }) << false;
    }
    void emulateKeyboard()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(bool, typed);
        HandlerFixture f;
        const auto page = f.safari.page(f.safari.pages(f.safari.addTab(f.safari.addWindow(), QUrl(Page)))[0]);
        f.safari.holdCompletions(true);
        f.background.emulateLock.insert("T", true);

        f.send("T", "emulate-keyboard", QJsonObject { { "text", "hello" } });
        QVERIFY(f.link.sent.isEmpty());
        f.background.focusManager.runPendingFocus(page, *f.tab("T"));
        f.releaseBrowser();
        QCOMPARE(f.link.commands(), QStringList { "type-in-window" });
        QCOMPARE(f.link.data(0),
            QJsonValue(QJsonObject { { "text", "hello" }, { "triggerFocus", true }, { "tab", "tabId: T" } }));
        QVERIFY(f.replies.value("T").isEmpty());

        f.link.answer(0, answer);
        QCOMPARE(f.lastReply("T"), QJsonValue(typed));
        QCOMPARE(f.background.emulateLock.contains("T"), typed);
    }

    void secondRequestWaitsForTheFirstGrant()
    {
        HandlerFixture f;
        const auto page = f.safari.page(f.safari.pages(f.safari.addTab(f.safari.addWindow(), QUrl(Page)))[0]);
        f.safari.holdCompletions(true);

        f.send("T", "emulate-keyboard", QJsonObject { { "text", "first" } });
        f.background.focusManager.runPendingFocus(page, *f.tab("T"));
        QVERIFY(f.background.focusManager.isGranting());
        // Arrives mid-grant: neither replaces the first nor is lost.
        f.send("T", "emulate-keyboard", QJsonObject { { "key", "enter" } });
        f.background.focusManager.runPendingFocus(page, *f.tab("T"));
        QCOMPARE(f.background.focusManager.waitingOperations(), 2);
        // The pages keep polling meanwhile: nothing more waits in line for them.
        for (const char* tab : { "T", "U", "T" }) {
            f.background.focusManager.runPendingFocus(page, *f.tab(tab));
        }
        QCOMPARE(f.background.focusManager.waitingOperations(), 2);

        f.releaseBrowser();
        QCOMPARE(f.link.commands(), (QStringList { "type-in-window", "type-in-window" }));
        QCOMPARE(JSONValue::member(f.link.data(0), "text"), QJsonValue("first"));
        QCOMPARE(JSONValue::member(f.link.data(1), "key"), QJsonValue("enter"));
        QCOMPARE(f.safari.activations.size(), 2);
        QVERIFY(!f.background.focusManager.isGranting());
        QVERIFY(f.background.focusManager.emulateQueue().isEmpty());
    }

    void stopDuringAGrantAppliesAfterIt()
    {
        HandlerFixture f;
        const auto page = f.safari.page(f.safari.pages(f.safari.addTab(f.safari.addWindow(), QUrl(Page)))[0]);
        f.safari.holdCompletions(true);
        f.send("T", "start-typing");
        f.background.focusManager.runPendingFocus(page, *f.tab("T"));
        f.send("T", "stop-typing");
        QCOMPARE(f.lastReply("T"), QJsonValue(false));
        f.releaseBrowser();
        // The grant answered, then the release took its focus back.
        QCOMPARE(f.replies.value("T").size(), 2);
        QCOMPARE(f.lastReply("T"), QJsonValue(QJsonObject { { "focused", true } }));
        QVERIFY(!f.background.emulateLock.contains("T"));
        QVERIFY(f.background.focusManager.emulateQueue().isEmpty());
    }

    void aClosedTabEndsItsGrant()
    {
        HandlerFixture f;
        const QString tabHandle = f.safari.addTab(f.safari.addWindow(), QUrl(Page));
        const auto page = f.safari.page(f.safari.pages(tabHandle)[0]);
        f.safari.holdCompletions(true);
        f.send("T", "start-typing");
        f.background.focusManager.runPendingFocus(page, *f.tab("T"));
        f.safari.closeTab(tabHandle);
        f.send("U", "start-typing");
        f.releaseBrowser();
        // Nothing was brought to the front: no answer, and the manager takes requests again.
        QVERIFY(f.safari.activations.isEmpty());
        QVERIFY(f.replies.value("T").isEmpty());
        QVERIFY(!f.background.focusManager.isGranting());
        QCOMPARE(f.background.focusManager.emulateQueue().keys(), QStringList { "U" });
    }

    void typingWithoutALinkOrAfterLosingIt()
    {
        HandlerFixture f(false);
        const auto page = f.safari.page(f.safari.pages(f.safari.addTab(f.safari.addWindow(), QUrl(Page)))[0]);
        f.safari.holdCompletions(true);
        f.send("T", "emulate-keyboard", QJsonObject { { "text", "x" } });
        f.background.focusManager.runPendingFocus(page, *f.tab("T"));
        f.releaseBrowser();
        QVERIFY(f.replies.value("T").isEmpty());

        // The link goes down: typing locks and waiting requests go.
        f.background.emulateLock.insert("T", true);
        f.send("U", "start-typing");
        QCOMPARE(f.background.focusManager.emulateQueue().size(), 1);
        f.background.setWebsocketAvailable(false);
        QVERIFY(f.background.emulateLock.isEmpty());
        QVERIFY(f.background.focusManager.emulateQueue().isEmpty());
    }

    void lookupGates()
    {
        HandlerFixture f;
        f.background.processPageAfterSubmitLock.insert("T", {});
        f.send("T", "get-vault-object", lookupFor(Page));
        QCOMPARE(f.lastReply("T"), QJsonValue(false));

        f.link.isAuthenticated = false;
        f.send("U", "get-vault-object", lookupFor(Page));
        QCOMPARE(f.lastReply("U"), QJsonValue(QJsonObject()));
        QVERIFY(f.link.sent.isEmpty());

        HandlerFixture bare(false);
        bare.send("U", "get-vault-object", lookupFor(Page));
        QCOMPARE(bare.lastReply("U"), QJsonValue(QJsonObject()));
    }

    void lookupSendsThePageRequestAndSortsTheAnswer()
    {
        HandlerFixture f;
        f.link.accounts = { { "ann@example.com", QJsonObject { { "userId", "u-ann" } } } };
        f.background.usernameSubmittedOnPreviousPage.insert("T", true);
        f.background.oneTimeAuth.insert("T", true);
        const QJsonArray entries { QJsonObject { { "type", "credWeb/usernames" }, { "maxMatches", 4 } },
            QJsonObject { { "type", "credWeb" }, { "url", Page } },
            QJsonObject { { "type", "credWeb" }, { "url", "https://other.example.org/" } } };
        f.send("T", "get-vault-object", entries);
        QCOMPARE(f.link.commands(), QStringList { "get-vault-object" });
        QCOMPARE(f.link.data(0), QJsonValue(entries));
        QVERIFY(!f.background.usernameSubmittedOnPreviousPage.contains("T"));
        QVERIFY(!f.background.oneTimeAuth.contains("T"));

        // Only "cid" has a usage for the page: it comes first. The rest by the account's permission,
        // then use, then name, the application's order on a full tie.
        const QJsonArray credentials {
            credential("zed", "https://other.example.org/", { member("Ann@Example.com", 1) }, 2),
            credential("cid", Page),
            credential("bea", "https://other.example.org/", { member("ann@example.com", 1) }, 5),
            credential("amy", "https://other.example.org/", { member("ann@example.com", 1) }, 5),
            credential("amy", "https://third.example.org/", { member("ann@example.com", 1) }, 5),
            credential("dan", "https://other.example.org/", { member("ANN@EXAMPLE.COM", 3) }),
        };
        f.link.answer(0,
            QJsonObject {
                { "data", QJsonObject { { "credentials", credentials }, { "usernames", QJsonArray { "ann" } } } } });
        const QJsonValue reply = f.lastReply("T").value();
        QCOMPARE(usernames(reply), (QStringList { "cid", "dan", "amy", "amy", "bea", "zed" }));
        const QJsonArray sorted = JSONValue::member(reply, "credentials").toArray();
        QCOMPARE(JSONValue::member(sorted[2], "usages").toArray()[0][u"url"], QJsonValue("https://other.example.org/"));
        QCOMPARE(JSONValue::member(reply, "usernames"), QJsonValue(QJsonArray { "ann" }));
        QCOMPARE(sorted[0][u"usageCount"], QJsonValue(0));
        QCOMPARE(sorted[0][u"our"], QJsonValue(QJsonObject { { "permission", 0 }, { "userId", "" }, { "email", "" } }));
        QCOMPARE(sorted[1][u"our"],
            QJsonValue(QJsonObject { { "permission", 3 }, { "userId", "u-1" }, { "email", "ANN@EXAMPLE.COM" } }));
        QCOMPARE(sorted[5][u"usageCount"], QJsonValue(2));
    }

    void sharingPermissions()
    {
        HandlerFixture f;
        f.link.accounts = { { "ann@example.com", QJsonObject() }, { "Bob@example.com", QJsonObject() },
            { QString::fromUtf8("zo\u00eb@example.com"), QJsonObject() } };
        f.send("T", "get-vault-object", QJsonArray {});
        QVERIFY(f.link.sent.size() == 1);

        const QJsonObject owner = member("carl@example.com", Owner, "u-carl");
        QJsonObject kept = credential("kept", "https://x.example/", { owner });
        kept.insert("our", QJsonObject { { "permission", 9 } });
        QJsonObject noUsers = credential("none", "https://x.example/");
        noUsers.remove("users");
        // A member as the application sends it carries more than the standing takes, or less.
        QJsonObject named = member("ann@example.com", 2);
        named.insert("name", "Ann Lee");
        named.remove("userId");
        const QJsonArray credentials {
            credential("shared", "https://x.example/",
                { member("bob@example.com", 7, "u-bob"), owner, member("ann@example.com", 5, "u-ann"),
                    member("ann@example.com", 5, "u-ann-2") }),
            kept,
            noUsers,
            credential("named", "https://x.example/", { named }),
            // Letters beyond ASCII are lowered too.
            credential(
                "accented", "https://x.example/", { member(QString::fromUtf8("ZO\u00cb@Example.com"), 4, "u-z") }),
        };
        f.link.answer(0, QJsonObject { { "data", QJsonObject { { "credentials", credentials } } } });
        const QJsonArray reply = JSONValue::member(f.lastReply("T").value(), "credentials").toArray();
        QCOMPARE(usernames(QJsonObject { { "credentials", reply } }),
            (QStringList { "kept", "shared", "accented", "named", "none" }));
        QCOMPARE(reply[2][u"our"],
            QJsonValue(QJsonObject {
                { "permission", 4 }, { "userId", "u-z" }, { "email", QString::fromUtf8("ZO\u00cb@Example.com") } }));
        QCOMPARE(reply[3][u"our"],
            QJsonValue(QJsonObject { { "permission", 2 }, { "userId", "" }, { "email", "ann@example.com" } }));
        QCOMPARE(reply[3][u"users"], QJsonValue(QJsonArray { named }));
        // A capitalised account key never matches; on a tie the earlier member stays.
        QCOMPARE(reply[1][u"our"],
            QJsonValue(QJsonObject { { "permission", 5 }, { "userId", "u-ann" }, { "email", "ann@example.com" } }));
        QCOMPARE(reply[1][u"owner"], QJsonValue(owner));
        QCOMPARE(reply[0][u"our"], QJsonValue(QJsonObject { { "permission", 9 } }));
        QVERIFY(!reply[0].toObject().contains("owner"));
        QCOMPARE(reply[4][u"users"], QJsonValue(QJsonArray()));
    }

    void usernameOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("before");

        QTest::newRow("a b") << "a"
                             << "b" << true;
        QTest::newRow("b a") << "b"
                             << "a" << false;
        QTest::newRow("equal") << "ann"
                               << "ann" << false;
        QTest::newRow("prefix first") << "an"
                                      << "ann" << true;
        QTest::newRow("capitals first") << "Zed"
                                        << "ann" << true;
        QTest::newRow("same once composed") << QString::fromUtf8("\u00e9") << QString::fromUtf8("e\u0301") << false;
        QTest::newRow("composed the other way") << QString::fromUtf8("e\u0301") << QString::fromUtf8("\u00e9") << false;
        // U+FF21 against U+1F600: code point order, not the order of their UTF-16 units.
        QTest::newRow("basic plane before the others")
            << QString::fromUtf8("\uff21") << QString::fromUtf8("\U0001F600") << true;
        QTest::newRow("others after the basic plane")
            << QString::fromUtf8("\U0001F600") << QString::fromUtf8("\uff21") << false;
    }
    void usernameOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, before);
        QCOMPARE(MHGetVaultObject::isOrderedBefore(
                     MHGetVaultObject::sortKey(1, 2, QJsonValue(a)), MHGetVaultObject::sortKey(1, 2, QJsonValue(b))),
            before);
    }

    void lookupAnswersWithoutCredentialsPassUnchanged()
    {
        HandlerFixture f;
        f.send("T", "get-vault-object", QJsonArray { QJsonObject { { "type", "address" } } });
        f.link.answer(0, QJsonObject { { "data", QJsonObject { { "addresses", QJsonArray {} } } } });
        QCOMPARE(f.lastReply("T"), QJsonValue(QJsonObject { { "addresses", QJsonArray {} } }));
        f.send("T", "get-vault-object", lookupFor(Page));
        f.link.answer(1, QJsonObject { { "data", QJsonObject { { "credentials", QJsonArray {} } } } });
        QCOMPARE(f.lastReply("T"), QJsonValue(QJsonObject { { "credentials", QJsonArray {} } }));
    }

    void ownerLevelIsTheVaultsOwnerPermission()
    {
        QMUtils utils;
        const QJsonValue constants = utils.resourceJSON(QMUtils::JSONFile::Constants);
        QCOMPARE(JSONValue::integerValue(JSONValue::member(
                     JSONValue::member(JSONValue::member(constants, "CredSharing"), "PermissionLevel"), "Owner")),
            qint64(VaultUser::PermissionOptions::owner.rawValue()));
        QCOMPARE(qint64(VaultUser::PermissionOptions::owner.rawValue()), Owner);
    }

    void vaultPassword_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<bool>("right");

        QTest::newRow("status 0") << QJsonValue(QJsonObject { { "data", QJsonObject { { "status", 0 } } } }) << true;
        QTest::newRow("status false") << QJsonValue(QJsonObject { { "data", QJsonObject { { "status", false } } } })
                                      << true;
        QTest::newRow("status true") << QJsonValue(QJsonObject { { "data", QJsonObject { { "status", true } } } })
                                     << false;
        QTest::newRow("status as text") << QJsonValue(QJsonObject { { "data", QJsonObject { { "status", "0" } } } })
                                        << false;
        QTest::newRow("wrong password") << QJsonValue(QJsonObject { { "data", QJsonObject { { "status", -22 } } } })
                                        << false;
        QTest::newRow("no data") << QJsonValue(QJsonObject {}) << false;
    }
    void vaultPassword()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(bool, right);
        HandlerFixture f;
        QSignalSpy starts(&f.background, &QMBackground::connectedCanStartRequested);
        const QJsonObject data { { "userId", "u-ann" }, { "password", "Tr33" } };
        f.send("T", "auth-vault-password", data);
        QCOMPARE(f.link.commands(), QStringList { "auth-vault-password" });
        QCOMPARE(f.link.data(0), QJsonValue(data));
        f.link.answer(0, answer);
        QVERIFY(f.replies.value("T").isEmpty());
        QCOMPARE(f.background.oneTimeAuth.value("T"), right);
        const QList<HandlerFixture::PageMessage> messages = f.takePageMessages("T");
        if (right) {
            QCOMPARE(starts.size(), 1);
            QCOMPARE(starts[0][0].toBool(), false);
            QCOMPARE(starts[0][1].toStringList(), QStringList { "T" });
            QCOMPARE(starts[0][2].toJsonObject(),
                (QJsonObject { { "resetSecureData", true },
                    { "options", QJsonObject { { "oneTimeAuth", true }, { "oneTimeAuthQueried", true } } } }));
            QVERIFY(messages.isEmpty());
            return;
        }
        QVERIFY(starts.isEmpty());
        QCOMPARE(messages.size(), 1);
        const QJsonValue shown = JSONValue::member(answer, "data");
        QCOMPARE(messages[0].message,
            QJsonValue(QJsonObject { { "command", "overlay" },
                { "data",
                    QJsonObject { { "function", "postMessage" },
                        { "args",
                            QJsonArray { QJsonObject { { "command", "update-ui" },
                                { "data", shown.isUndefined() ? QJsonValue(QJsonValue::Null) : shown } } } } } } }));
    }

    void clearUrlLocks()
    {
        HandlerFixture f;
        f.background.lock("T", Page);
        f.background.lock("T", "https://frame.example.net/");
        f.background.emulateLock.insert("T", true);
        f.background.credSubmittedOnPreviousPage.insert("T", QJsonObject { { "processed", true } });
        f.background.usernameSubmittedOnPreviousPage.insert("T", true);

        // A fallback clearing leaves typing and the previous page alone.
        f.send("T", "clear-url-locks", QJsonObject { { "fallback", true }, { "urlWithPath", Page } });
        QCOMPARE(f.lastReply("T"), QJsonValue(false));
        QVERIFY(f.background.emulateLock.value("T"));
        QVERIFY(f.background.resetCredSubmittedOnPreviousPage.value("T"));
        QCOMPARE(f.background.urlsConnected.value("T"), QStringList { "https://frame.example.net/" });

        // Two plain clearings: the first keeps the previous page's state and sets the flag, the second drops it.
        f.background.resetCredSubmittedOnPreviousPage.remove("T");
        f.send("T", "clear-url-locks", QJsonObject { { "urlWithPath", Page } });
        QVERIFY(!f.background.emulateLock.contains("T"));
        QVERIFY(f.background.credSubmittedOnPreviousPage.contains("T"));
        QVERIFY(f.background.usernameSubmittedOnPreviousPage.contains("T"));
        QVERIFY(f.background.resetCredSubmittedOnPreviousPage.value("T"));
        f.send("T", "clear-url-locks", QJsonObject { { "urlWithPath", 5 } });
        QVERIFY(!f.background.credSubmittedOnPreviousPage.contains("T"));
        QVERIFY(!f.background.usernameSubmittedOnPreviousPage.contains("T"));
        QVERIFY(f.background.resetCredSubmittedOnPreviousPage.value("T"));
        // A URL that is no text unlocks every URL of the tab.
        QVERIFY(!f.background.urlsConnected.contains("T"));
        QCOMPARE(f.replies.value("T").size(), 3);
    }

    void wsCommand_data()
    {
        QTest::addColumn<QJsonValue>("message");
        QTest::addColumn<bool>("sent");

        QTest::newRow("open-app") << QJsonValue(
            QJsonObject { { "command", "open-app" }, { "data", QJsonObject { { "page", "password-manager" } } } })
                                  << true;
        QTest::newRow("save-vault-object-p2")
            << QJsonValue(QJsonObject { { "command", "save-vault-object-p2" }, { "data", QJsonObject {} } }) << true;
        QTest::newRow("reading the vault") << QJsonValue(QJsonObject { { "command", "get-vault-object" } }) << false;
        QTest::newRow("typing") << QJsonValue(QJsonObject { { "command", "type-in-window" } }) << false;
        QTest::newRow("no message") << QJsonValue("open-app") << false;
    }
    void wsCommand()
    {
        QFETCH(QJsonValue, message);
        QFETCH(bool, sent);
        HandlerFixture f;
        f.send("T", "ws-command", message);
        QCOMPARE(f.link.sent.size(), sent ? 1 : 0);
        if (sent) {
            QCOMPARE(f.link.sent[0].message, message);
            QVERIFY(!f.link.sent[0].callback);
        }
        QVERIFY(f.replies.value("T").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPageHandlers)
#include "TestPageHandlers.moc"
