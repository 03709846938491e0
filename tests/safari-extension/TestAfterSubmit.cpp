#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "safari-extension/Models/QMStorage.h"
#include "tests/safari-extension/HandlerFixture.h"
#include "tests/support/LogLines.h"

using namespace quillmar;
using namespace quillmar::safari;
using namespace std::chrono_literals;
using test::HandlerFixture;

namespace {

const QString Login = "https://shop.example.com/login";
const QString Account = "https://shop.example.com/account";

QJsonObject ok(const QJsonObject& members = {})
{
    QJsonObject data = members;
    data.insert("status", 0);
    return { { "data", data } };
}

QStringList sortedStrings(const QJsonValue& list)
{
    QStringList texts;
    for (const QJsonValue& each : list.toArray()) {
        texts.append(each.toString());
    }
    texts.sort();
    return texts;
}

// A tab whose sign-in was submitted and whose next page has connected: the poll runs.
struct Submitted : HandlerFixture {
    explicit Submitted(const QJsonObject& form = { { "url", Login }, { "usernames", QJsonArray { "ann" } },
                           { "password", "Tr33" }, { "submittedCredential", QJsonObject { { "username", "ann" } } } })
    {
        send("T", "delayed-process-page-after-submit", form);
        send("T", "content-loaded", QJsonObject { { "urlWithPath", Account } });
    }
    void answer(const QJsonObject& data = { { "connectedUrl", Account } })
    {
        send("T", "process-page-after-submit-response", data);
    }
    QJsonValue record() const
    {
        const auto box = background.rememberPasswordData.value("T");
        return box ? box->data : QJsonValue();
    }
    // The save went out and the application said it concerns no known item; the overlay is asked for.
    QString toOverlay(const QJsonObject& verdict = { { "triggerOverlay", true } })
    {
        answer();
        link.answer(0, ok(verdict));
        for (const PageMessage& each : takePageMessages("T")) {
            if (JSONValue::member(each.message, "command") == QJsonValue("create-overlay-remember-password")) {
                return each.messageID;
            }
        }
        return {};
    }
    bool offerEnded() const
    {
        return !background.rememberPasswordData.contains("T") && !background.processPageAfterSubmitLock.contains("T")
            && !background.processRememberPasswordLock.contains("T")
            && !background.usernameSubmittedOnPreviousPage.contains("T")
            && JSONValue::member(background.credSubmittedOnPreviousPage.value("T"), "processed") == QJsonValue(true);
    }
};

} // namespace

class TestAfterSubmit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void merge_data()
    {
        QTest::addColumn<QJsonArray>("submissions");
        QTest::addColumn<QJsonObject>("expected");

        QTest::newRow("first kept, usernames distinct")
            << QJsonArray { QJsonObject { { "usernames", QJsonArray { "a", "a", 7, "7" } }, { "formTextContent", "x" },
                   { "saveImmediately", "true" } } }
            << QJsonObject { { "usernames", QJsonArray { "a", "7" } }, { "formTextContent", "x" },
                   { "saveImmediately", "true" } };
        QTest::newRow("usernames always set") << QJsonArray { QJsonObject { { "url", "u" } } }
                                              << QJsonObject { { "url", "u" }, { "usernames", QJsonArray {} } };
        QTest::newRow("form texts joined") << QJsonArray { QJsonObject { { "formTextContent", "a" } },
            QJsonObject { { "formTextContent", "b" } }, QJsonObject { { "formTextContent", "c" } }, QJsonObject {} }
                                           << QJsonObject { { "formTextContent", "a&b&c&" } };
        QTest::newRow("first url stays") << QJsonArray { QJsonObject { { "url", "first" } },
            QJsonObject { { "url", "second" } } }
                                         << QJsonObject { { "url", "first" } };
        QTest::newRow("flags: any true, any false")
            << QJsonArray { QJsonObject {
                                { "saveImmediately", true }, { "matchUsernames", false }, { "askAssociate", "yes" } },
                   QJsonObject { { "saveImmediately", false }, { "matchUsernames", true }, { "askAssociate", "no" },
                       { "bypassIncorrectPasswordCheck", true }, { "autoUseSingleUsername", true } } }
            << QJsonObject { { "saveImmediately", true }, { "matchUsernames", false }, { "askAssociate", "yes" },
                   { "bypassIncorrectPasswordCheck", true }, { "autoUseSingleUsername", true } };
        QTest::newRow("earlier autofill data and parsed URL stay")
            << QJsonArray { QJsonObject {
                                { "autofillData", QJsonObject { { "a", 1 } } }, { "parsedURL", QJsonObject {} } },
                   QJsonObject { { "autofillData", QJsonObject { { "b", 2 } } },
                       { "parsedURL", QJsonObject { { "domain", "example" } } } } }
            << QJsonObject { { "autofillData", QJsonObject { { "a", 1 } } },
                   { "parsedURL", QJsonObject { { "domain", "example" } } } };
        QTest::newRow("new password wins")
            << QJsonArray { QJsonObject { { "password", "old" } }, QJsonObject { { "password", "new" } } }
            << QJsonObject { { "password", "new" } };
        // The username page submits no password, or an empty one: the password page's stays.
        QTest::newRow("no password keeps the earlier") << QJsonArray { QJsonObject { { "password", "pw" } },
            QJsonObject {}, QJsonObject { { "password", QJsonValue::Null } }, QJsonObject { { "password", "" } } }
                                                       << QJsonObject { { "password", "pw" } };
    }
    void merge()
    {
        QFETCH(QJsonArray, submissions);
        QFETCH(QJsonObject, expected);
        HandlerFixture f;
        QJsonValue merged;
        for (const QJsonValue& submission : submissions) {
            merged = f.background.mergeRememberPasswordData("T", submission);
        }
        QCOMPARE(f.background.rememberPasswordData.value("T")->data, merged);
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            QCOMPARE(JSONValue::member(merged, it.key()), it.value());
        }
    }

    void keptFormDataIsTracedPrivately()
    {
        HandlerFixture f;
        LogStore::shared().clear();
        f.background.mergeRememberPasswordData("T",
            QJsonObject {
                { "autofillData", QJsonObject { { "field", "typed-secret" } } }, { "parsedURL", QJsonObject {} } });
        QVERIFY(test::logLines(u"Autofill").contains("Remember password data before merge for tab: tabId: T data:"));
        LogStore::shared().clear();
        f.background.mergeRememberPasswordData(
            "T", QJsonObject { { "parsedURL", QJsonObject { { "domain", "example" } } } });
        const QStringList lines = test::logLines(u"Autofill");
        for (const char* expected : { "Remember password data before merge for tab: tabId: T data:<private>",
                 "autofillData is not empty: <private>",
                 "Remember password data after merge for tab: tabId: T data:<private>" }) {
            QVERIFY2(lines.contains(expected), qPrintable(lines.join(u'\n')));
        }
        // Only what the earlier page left is kept, and so traced.
        QVERIFY2(!lines.join(u'\n').contains("parsedURL is not empty"), qPrintable(lines.join(u'\n')));
        QVERIFY2(!lines.join(u'\n').contains("typed-secret"), qPrintable(lines.join(u'\n')));
    }

    void usernamesAreAUnion()
    {
        HandlerFixture f;
        f.background.mergeRememberPasswordData("T", QJsonObject { { "usernames", QJsonArray { "a", "b" } } });
        const QJsonValue merged
            = f.background.mergeRememberPasswordData("T", QJsonObject { { "usernames", QJsonArray { "b", "c", 7 } } });
        QCOMPARE(sortedStrings(JSONValue::member(merged, "usernames")), (QStringList { "7", "a", "b", "c" }));
    }

    void pollRunsEveryHalfSecondAndStopsAtItsBounds()
    {
        Submitted f({ { "url", Login }, { "formTextContent", "Sign in" }, { "password", "pw" } });
        QCOMPARE(f.background.timerDict.size(), 1);
        const QString first = JSONValue::textValue(JSONValue::member(f.record(), "sendProcessPageAfterSubmitInterval"));
        QVERIFY(f.background.timerDict.contains(first));

        // A second start replaces the poll.
        f.background.startProcessPageAfterSubmitInterval("T");
        const QString second
            = JSONValue::textValue(JSONValue::member(f.record(), "sendProcessPageAfterSubmitInterval"));
        QVERIFY(second != first);
        QCOMPARE(f.background.timerDict.keys(), QStringList { second });

        f.clock.advance(499ms);
        QVERIFY(f.takePageMessages("T").isEmpty());
        f.clock.advance(1ms);
        const auto messages = f.takePageMessages("T");
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].message,
            QJsonValue(QJsonObject { { "command", "process-page-after-submit" },
                { "data",
                    QJsonObject { { "bypassIncorrectPasswordCheck", QJsonValue::Null },
                        { "formTextContent", "Sign in" }, { "url", Login } } } }));
        QVERIFY(messages[0].messageID.isEmpty());

        // Nobody answers: two minutes on, the poll ends and the record waits for a later submit.
        f.clock.advance(2min);
        QVERIFY(f.background.timerDict.isEmpty());
        // Ticks at 1 s … 119.5 s; the one at the limit sends nothing.
        QCOMPARE(f.takePageMessages("T").size(), 238);
        QVERIFY(f.background.rememberPasswordData.contains("T"));

        // A tab without a record is not polled; a poll whose record went stops at its next tick.
        f.background.startProcessPageAfterSubmitInterval("U");
        QVERIFY(f.background.timerDict.isEmpty());
        f.background.startProcessPageAfterSubmitInterval("T");
        f.background.tabRemoved(*f.tab("T"));
        f.clock.advance(500ms);
        QVERIFY(f.background.timerDict.isEmpty());
        QVERIFY(f.takePageMessages("T").isEmpty());
    }

    void pollStartsWithTheNextPage()
    {
        HandlerFixture f;
        f.background.usernameSubmittedOnPreviousPage.insert("T", true);
        f.background.nextPageDataCache.insert("T", QJsonObject { { "type", "credential" } });
        f.send("T", "delayed-process-page-after-submit",
            QJsonObject { { "usernames", QJsonArray { "ann" } }, { "saveImmediately", "true" } });
        f.send("T", "delayed-process-page-after-submit",
            QJsonObject { { "password", "pw" }, { "saveImmediately", 1 }, { "submittedCredential", "second" } });
        QVERIFY(f.replies.value("T").isEmpty());
        QVERIFY(f.background.timerDict.isEmpty());
        QCOMPARE(f.background.startProcessPageAfterSubmitQueue.size(), 1);
        QVERIFY(!f.background.nextPageDataCache.contains("T"));
        QCOMPARE(f.background.processPageAfterSubmitLock.value("T"), (QHash<QString, bool> {}));

        f.send("T", "content-loaded", QJsonObject { { "urlWithPath", Account } });
        QCOMPARE(f.background.timerDict.size(), 1);
        QVERIFY(f.background.startProcessPageAfterSubmitQueue.isEmpty());
        QCOMPARE(f.background.credSubmittedOnPreviousPage.value("T"),
            QJsonValue(QJsonObject { { "processed", false }, { "submittedCredential", "second" } }));
        QVERIFY(!f.background.usernameSubmittedOnPreviousPage.contains("T"));
        const auto record = f.background.rememberPasswordData.value("T")->data;
        QCOMPARE(JSONValue::member(record, "usernames"), QJsonValue(QJsonArray { "ann" }));
        QCOMPARE(JSONValue::member(record, "password"), QJsonValue("pw"));

        // Only the Boolean asks for an immediate start.
        f.send("U", "delayed-process-page-after-submit", QJsonObject { { "saveImmediately", true } });
        QVERIFY(f.background.startProcessPageAfterSubmitQueue.isEmpty());
        QCOMPARE(f.background.timerDict.size(), 2);
        QCOMPARE(f.background.credSubmittedOnPreviousPage.value("U"),
            QJsonValue(QJsonObject { { "processed", false }, { "submittedCredential", QJsonValue::Null } }));
    }

    void answersCompleteWhenEveryPageHasAnswered()
    {
        Submitted f;
        f.background.lock("T", "https://frame.example.net/");
        f.answer();
        f.answer();
        QVERIFY(f.link.sent.isEmpty());
        QCOMPARE(f.background.processPageAfterSubmitLock.value("T").keys(), QStringList { Account });
        f.answer({ { "connectedUrl", "https://frame.example.net/" } });
        QCOMPARE(f.link.commands(), QStringList { "save-vault-object-p1" });
        QVERIFY(f.background.timerDict.isEmpty());
        QVERIFY(f.background.processRememberPasswordLock.value("T"));
        QCOMPARE(f.link.data(0),
            QJsonValue(QJsonObject { { "type", "credWeb" }, { "credId", QJsonValue::Null }, { "url", Login },
                { "navigateUrl", QJsonValue::Null }, { "usernames", QJsonArray { "ann" } }, { "password", "Tr33" },
                { "autofillData", QJsonValue::Null }, { "matchUsernames", QJsonValue::Null },
                { "forceAssociateUrl", QJsonValue::Null } }));

        // Later answers are recorded and go no further.
        f.answer({ { "connectedUrl", "late" } });
        QVERIFY(f.background.processPageAfterSubmitLock.value("T").contains("late"));
        QCOMPARE(f.link.sent.size(), 1);
    }

    void fallbacks_data()
    {
        QTest::addColumn<QStringList>("connected");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QStringList>("answered");
        QTest::addColumn<bool>("saved");
        // The trace's "After fallback check: " value: false only when a short fallback ended the wait.
        QTest::addColumn<bool>("checked");

        QTest::newRow("no connected page never completes")
            << QStringList {} << QJsonObject { { "connectedUrl", "a" } } << QStringList { "a" } << false << true;
        QTest::newRow("missing connectedUrl")
            << QStringList { "a" } << QJsonObject {} << QStringList { "" } << false << true;
        QTest::newRow("shorter fallback ends the wait unmarked")
            << QStringList { "a", "b", "c" }
            << QJsonObject { { "connectedUrl", "x" }, { "connectedFallback", QJsonArray { "a", "b" } } }
            << QStringList { "x" } << true << false;
        QTest::newRow("fallback marks what it names, by text")
            << QStringList { "5", "true", "c" }
            << QJsonObject { { "connectedUrl", "c" }, { "connectedFallback", QJsonArray { 5, true, "z" } } }
            << QStringList { "5", "c", "true" } << true << true;
        QTest::newRow("fallback of another page waits")
            << QStringList { "5", "c" }
            << QJsonObject { { "connectedUrl", "x" }, { "connectedFallback", QJsonArray { "5", "z" } } }
            << QStringList { "5", "x" } << false << true;
    }
    void fallbacks()
    {
        QFETCH(QStringList, connected);
        QFETCH(QJsonObject, answer);
        QFETCH(QStringList, answered);
        QFETCH(bool, saved);
        QFETCH(bool, checked);
        HandlerFixture f;
        f.send("T", "delayed-process-page-after-submit", QJsonObject { { "password", "pw" } });
        for (const QString& url : connected) {
            f.background.lock("T", url);
        }
        LogStore::shared().clear();
        f.send("T", "process-page-after-submit-response", answer);
        QStringList keys = f.background.processPageAfterSubmitLock.value("T").keys();
        keys.sort();
        QCOMPARE(keys, answered);
        QCOMPARE(f.link.sent.size(), saved ? 1 : 0);
        const QStringList lines = test::logLines(u"Autofill");
        QVERIFY2(lines.contains(QString("After fallback check: ") + (checked ? "true" : "false")),
            qPrintable(lines.join(u'\n')));
        // The pages' addresses stay out of the stored log.
        for (const QString& line : lines) {
            QVERIFY2(!line.contains("connectedUrl") && !line.contains("\"z\""), qPrintable(line));
        }
    }

    void answersOutsideAnOffer()
    {
        // Nothing submitted, or the offer over: ignored.
        HandlerFixture f;
        f.send("T", "process-page-after-submit-response", QJsonObject { { "connectedUrl", Account } });
        QVERIFY(!f.background.processPageAfterSubmitLock.contains("T"));

        // A record but no answered-URL map: the poll stops, nothing else.
        Submitted g;
        g.background.processPageAfterSubmitLock.remove("T");
        LogStore::shared().clear();
        g.answer({ { "connectedUrl", Account }, { "sendProcessPageAfterSubmitInterval", "poll-of-the-page" } });
        QVERIFY(test::logLines(u"Autofill").contains("20192019: Clear interval poll-of-the-page"));
        QVERIFY(g.background.timerDict.isEmpty());
        QVERIFY(!g.background.processPageAfterSubmitLock.contains("T"));
        QVERIFY(g.link.sent.isEmpty());
    }

    void overrideIsSentInsteadOfTheSave_data()
    {
        QTest::addColumn<QJsonValue>("override");
        QTest::newRow("message") << QJsonValue(QJsonObject { { "command", "page-own" } });
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    }
    void overrideIsSentInsteadOfTheSave()
    {
        QFETCH(QJsonValue, override);
        Submitted f({ { "password", "pw" }, { "rememberPasswordOverride", override } });
        f.answer();
        QVERIFY(f.link.sent.isEmpty());
        const auto messages = f.takePageMessages("T");
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].message, override);
        // No overlay will answer: the offer ends, so a later submit starts afresh.
        QVERIFY(f.offerEnded());
        f.send("T", "delayed-process-page-after-submit", QJsonObject { { "url", "https://next.example/" } });
        QCOMPARE(JSONValue::member(f.record(), "url"), QJsonValue("https://next.example/"));
    }

    void saveStatus_data()
    {
        QTest::addColumn<QJsonValue>("status");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0") << QJsonValue(0) << true;
        QTest::newRow("false") << QJsonValue(false) << true;
        QTest::newRow("true") << QJsonValue(true) << false;
        QTest::newRow("text 0") << QJsonValue("0") << false;
        QTest::newRow("-21") << QJsonValue(-21) << false;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void saveStatus()
    {
        QFETCH(QJsonValue, status);
        QFETCH(bool, accepted);
        Submitted f;
        f.answer();
        QJsonObject data { { "triggerOverlay", true }, { "credId", "c-1" } };
        if (!status.isUndefined()) {
            data.insert("status", status);
        }
        f.link.answer(0, QJsonObject { { "data", data } });
        QCOMPARE(f.link.commands(),
            accepted ? (QStringList { "save-vault-object-p1", "vault-object-used" })
                     : QStringList { "save-vault-object-p1" });
        QCOMPARE(f.pageCommands("T"), accepted ? QStringList { "create-overlay-remember-password" } : QStringList {});
        QCOMPARE(f.offerEnded(), !accepted);
    }

    void overlayData()
    {
        Submitted f({ { "url", Login }, { "credId", "old" }, { "usernames", QJsonArray { "ann" } },
            { "urlWithPath", Login }, { "timestamp", "2026-12-14T21:00:00Z" } });
        f.link.accountsInRange = { { "ann@example.com", QJsonObject { { "userId", "u-ann" } } } };
        f.answer();
        // No "credId" in the answer: the submitted one stays, and its use is reported first.
        f.link.answer(0,
            ok({ { "triggerOverlay", true }, { "askAssociate", false },
                { "usernames", QJsonArray { "ann", "a.lee" } } }));
        QCOMPARE(f.link.commands(), (QStringList { "save-vault-object-p1", "vault-object-used" }));
        QCOMPARE(f.link.data(1),
            QJsonValue(QJsonObject { { "credId", "old" }, { "userId", QJsonValue::Null },
                { "timestamp", "2026-12-14T21:00:00Z" },
                { "application", QJsonObject { { "type", "browser" }, { "name", "Safari" }, { "url", Login } } } }));
        const auto messages = f.takePageMessages("T");
        QCOMPARE(messages.size(), 1);
        const QJsonValue shown = JSONValue::member(messages[0].message, "data");
        QCOMPARE(JSONValue::member(shown, "accounts"), QJsonValue(f.link.accountsInRange));
        QCOMPARE(JSONValue::member(shown, "userId"), QJsonValue("u-ann"));
        QCOMPARE(JSONValue::member(shown, "type"), QJsonValue("remember-password"));
        QCOMPARE(JSONValue::member(shown, "usernames"), QJsonValue(QJsonArray { "ann", "a.lee" }));
        QCOMPARE(JSONValue::member(shown, "askAssociate"), QJsonValue(false));
        QVERIFY(!messages[0].messageID.isEmpty());
    }

    void accountsOffered_data()
    {
        QTest::addColumn<QJsonObject>("inRange");
        QTest::addColumn<QJsonObject>("verdict");
        QTest::addColumn<QJsonValue>("accounts");
        QTest::addColumn<QJsonValue>("userId");

        const QJsonObject ann { { "ann@example.com", QJsonObject { { "userId", "u-ann" } } } };
        const QJsonObject both { { "ann@example.com", QJsonObject { { "userId", "u-ann" } } },
            { "bob@example.com", QJsonObject { { "userId", "u-bob" } } } };
        const QJsonObject all { { "all@example.com", QJsonObject { { "userId", "u-all" } } } };
        QTest::newRow("none in range: all") << QJsonObject {} << QJsonObject { { "triggerOverlay", true } }
                                            << QJsonValue(all) << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("one in range keeps the answer's user")
            << ann << QJsonObject { { "triggerOverlay", true }, { "userId", "u-x" } } << QJsonValue(ann)
            << QJsonValue("u-x");
        QTest::newRow("two in range: none chosen") << both << QJsonObject { { "triggerOverlay", true } }
                                                   << QJsonValue(both) << QJsonValue(QJsonValue::Undefined);
    }
    void accountsOffered()
    {
        QFETCH(QJsonObject, inRange);
        QFETCH(QJsonObject, verdict);
        QFETCH(QJsonValue, accounts);
        QFETCH(QJsonValue, userId);
        Submitted f;
        f.link.accounts = { { "all@example.com", QJsonObject { { "userId", "u-all" } } } };
        f.link.accountsInRange = inRange;
        f.toOverlay(verdict);
        QCOMPARE(JSONValue::member(f.record(), "accounts"), accounts);
        QCOMPARE(JSONValue::member(f.record(), "userId"), userId);
    }

    void noOverlayEndsTheOffer()
    {
        // "triggerOverlay" must be the Boolean true; 1 ends the offer as if the overlay had closed.
        Submitted f;
        f.background.usernameSubmittedOnPreviousPage.insert("T", true);
        f.answer();
        f.link.answer(0, ok({ { "triggerOverlay", 1 }, { "credId", "c-1" } }));
        QCOMPARE(f.link.commands(), (QStringList { "save-vault-object-p1", "vault-object-used" }));
        QVERIFY(f.offerEnded());
        const auto messages = f.takePageMessages("T");
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].message,
            QJsonValue(QJsonObject { { "command", "force-process-search-results" },
                { "data",
                    QJsonObject { { "storageOptions", QMStorage::defaultOptions() },
                        { "credSubmittedOnPreviousPage",
                            QJsonObject { { "processed", true },
                                { "submittedCredential", QJsonObject { { "username", "ann" } } } } } } } }));
    }

    void overlayAnswer_data()
    {
        QTest::addColumn<std::optional<QJsonValue>>("answer");
        QTest::addColumn<bool>("carried");

        const auto next = [](const QJsonValue& value) {
            return std::optional<QJsonValue>(QJsonObject { { "rememberPasswordNextPage", value } });
        };
        QTest::newRow("true") << next(true) << true;
        QTest::newRow("yes") << next("yes") << true;
        QTest::newRow("1") << next(1) << true;
        QTest::newRow("no") << next("no") << false;
        QTest::newRow("0") << next(0) << false;
        QTest::newRow("null") << std::optional<QJsonValue>(QJsonValue(QJsonValue::Null)) << false;
    }
    void overlayAnswer()
    {
        QFETCH(std::optional<QJsonValue>, answer);
        QFETCH(bool, carried);
        Submitted f;
        const QString overlay = f.toOverlay();
        QVERIFY(!overlay.isEmpty());
        QVERIFY(f.background.timerDict.isEmpty());
        // Another tab is in front: the poll restarts for the tab that answered.
        f.manager.tabManager().setActivePage("OTHER");
        f.answerPage(overlay, answer.value());
        if (carried) {
            QVERIFY(!f.background.processRememberPasswordLock.contains("T"));
            QVERIFY(f.background.rememberPasswordData.contains("T"));
            QCOMPARE(f.background.processPageAfterSubmitLock.value("T").keys(), QStringList { Account });
            // One poll, beside the batched start of the page in front.
            const QString poll = JSONValue::textValue(JSONValue::member(
                f.background.rememberPasswordData.value("T")->data, "sendProcessPageAfterSubmitInterval"));
            QVERIFY(f.background.timerDict.contains(poll));
            QVERIFY(f.background.timerDict.contains(f.background.cqStart.timerID));
            QCOMPARE(f.background.timerDict.size(), 2);
            f.clock.advance(500ms);
            QCOMPARE(f.pageCommands("T"), QStringList { "process-page-after-submit" });
            QVERIFY(f.takePageMessages("OTHER").isEmpty());
            return;
        }
        QVERIFY(f.offerEnded());
        QCOMPARE(f.pageCommands("T"), QStringList { "force-process-search-results" });
        // A second ending does nothing.
        f.answerPage(overlay, QJsonObject { { "rememberPasswordNextPage", false } });
        QVERIFY(f.takePageMessages("T").isEmpty());
    }

    void carriedOfferSavesAgainOnTheNextPage()
    {
        Submitted f;
        f.answerPage(f.toOverlay(), QJsonObject { { "rememberPasswordNextPage", true } });
        f.send("T", "content-loaded", QJsonObject { { "urlWithPath", "https://shop.example.com/welcome" } });
        f.answer({ { "connectedUrl", "https://shop.example.com/welcome" } });
        QCOMPARE(f.link.commands(), (QStringList { "save-vault-object-p1", "save-vault-object-p1" }));
    }

    void reportWhileTheOverlayWaits()
    {
        Submitted f;
        const QString overlay = f.toOverlay();
        f.send("T", "delayed-process-page-after-submit", QJsonObject { { "url", "https://shop.example.com/again" } });
        QCOMPARE(f.background.processPageAfterSubmitLock.value("T"), (QHash<QString, bool> {}));
        QVERIFY(f.background.processRememberPasswordLock.value("T"));
        // Its poll's answers end at the lock until the overlay is answered.
        f.send("T", "content-loaded", QJsonObject { { "urlWithPath", "https://shop.example.com/again" } });
        f.answer({ { "connectedUrl", Account } });
        f.answer({ { "connectedUrl", "https://shop.example.com/again" } });
        QCOMPARE(f.link.sent.size(), 1);
        f.answerPage(overlay, QJsonObject { { "rememberPasswordNextPage", false } });
        QVERIFY(f.offerEnded());
    }

    void noLinkOrAdapterEndsTheOffer()
    {
        Submitted f;
        f.manager.setWebsocketWrapper(nullptr);
        f.answer();
        QVERIFY(f.offerEnded());
    }
};

QTEST_GUILESS_MAIN(TestAfterSubmit)
#include "TestAfterSubmit.moc"
