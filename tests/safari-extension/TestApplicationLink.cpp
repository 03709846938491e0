#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include "core/Crypto/SecureRandom.h"
#include "platform/Safari/memory/MemorySafari.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "safari-extension/Models/ExtensionSettingsKeys.h"
#include "safari-extension/Models/QMAPI.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMExtensionManager.h"
#include "safari-extension/Models/QMStorage.h"
#include "tests/safari-extension/ScriptedWebsocket.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace quillmar::safari;
using namespace std::chrono_literals;
using quillmar::test::FakeWebService;
using quillmar::test::ScriptedSockets;
using quillmar::test::ScriptedWebsocket;

namespace {

QJsonObject popup(const char* command, const QJsonValue& data)
{
    return { { "command", command }, { "data", data } };
}

// The secure generator, or one that cannot produce bytes while `failing` is set.
class SwitchableRandom final : public RandomSource {
public:
    bool failing = false;

    void fill(unsigned char* data, qsizetype count) override
    {
        if (failing) {
            throw std::runtime_error("no random bytes");
        }
        SecureRandom::shared().fill(data, count);
    }
};

QJsonObject handshakeReply(const QJsonValue& version)
{
    QJsonObject data { { "status", 0 } };
    if (!version.isUndefined()) {
        data.insert("version", version);
    }
    return { { "data", data } };
}

QJsonObject key(const QString& email, bool inRange, int uid)
{
    return { { "uid", uid }, { "name", QString("Fob " + QString::number(uid)) }, { "inRange", inRange },
        { "frozen", false }, { "batteryPercent", 80 },
        { "account", QJsonObject { { "email", email }, { "userId", email }, { "name", email } } } };
}

struct Refresh {
    bool reset;
    QStringList urls;
    bool operator==(const Refresh&) const = default;
};

} // namespace

namespace QTest {
template <> char* toString(const Refresh& refresh)
{
    return qstrdup(QStringLiteral("(%1, [%2])").arg(refresh.reset).arg(refresh.urls.join(u',')).toUtf8().constData());
}
} // namespace QTest

class TestApplicationLink : public QObject {
    Q_OBJECT

    struct Fixture {
        quillmar::test::ManualClock clock;
        platform::MemorySafari safari;
        QMExtensionManager manager { safari, clock };
        platform::MemorySettingsStore defaults { "extension" };
        QMStorage storage { defaults };
        FakeWebService web;
        QMAPI api { QMAPI::apiAddress(web.baseUrl()) };
        ScriptedSockets sockets;
        QList<QJsonValue> popups;
        QList<Refresh> refreshes;
        QList<bool> availability;
        QStringList acceptedNonces;
        SwitchableRandom random;
        QMWebsocketWrapper link { { clock, storage, defaults, api, random, sockets.factory(),
            [this](const QJsonValue& message) { popups.append(message); }, "3.12.13" } };

        Fixture()
        {
            manager.background()->refreshContentTrigger = [this](bool reset, const QStringList& urls) {
                refreshes.append({ reset, urls });
            };
            connect(manager.background(), &QMBackground::connectedCanStartRequested, manager.background(),
                [this](bool, const QStringList&, const QJsonObject& data) {
                    availability.append(data.value("resetSecureData").toBool());
                });
            web.on("POST", "/api/check-nonce", [this](const FakeWebService::Request& request) {
                const QString nonce = request.json().value("nonce").toString();
                return FakeWebService::Response::envelope(acceptedNonces.contains(nonce) ? 0 : -83);
            });
            manager.setWebsocketWrapper(&link);
            link.setup(manager.background());
        }

        // The next attempt, opened: returns the socket and the nonce of its handshake.
        std::pair<ScriptedWebsocket*, QString> open()
        {
            const qsizetype before = sockets.made.size();
            clock.advance(2s);
            if (sockets.made.size() == before) {
                return { nullptr, {} };
            }
            ScriptedWebsocket* socket = &sockets.last();
            socket->open();
            const QJsonValue request = socket->written.value(0);
            return { socket, JSONValue::textValue(JSONValue::member(JSONValue::member(request, "data"), "nonce")) };
        }
        // Opens a connection whose handshake the service confirms.
        ScriptedWebsocket* authenticate()
        {
            auto [socket, nonce] = open();
            acceptedNonces.append(nonce);
            socket->answer(handshakeReply("3.0.0"));
            if (!QTest::qWaitFor([this] { return link.authenticated(); }, 5000)) {
                return nullptr;
            }
            return socket;
        }
    };

private Q_SLOTS:
    void handshake()
    {
        Fixture f;
        QCOMPARE(f.popups, (QList<QJsonValue> { popup("ws-initializing", "Connecting, Please Wait...") }));
        QVERIFY(f.sockets.made.isEmpty());

        // Refused attempts are silent; the next one follows on the timer.
        f.clock.advance(2s);
        QCOMPARE(f.sockets.made.size(), 1);
        QCOMPARE(f.sockets.addresses.value(0), "ws://localhost:35734");
        f.sockets.last().fail();
        QCOMPARE(f.popups.size(), 1);

        auto [socket, nonce] = f.open();
        QVERIFY(socket);
        QCOMPARE(f.sockets.made.size(), 2);
        QVERIFY(f.storage.isNativeAppInstalled);
        QVERIFY(f.defaults.value(ExtensionSettingsKeys::nativeAppInstalled));
        QCOMPARE(f.popups.last(), popup("ws-initializing", "Authenticating..."));
        QCOMPARE(socket->writtenCommands(), QStringList { "lock-auth-request" });
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(nonce).hasMatch());
        QCOMPARE(socket->written[0].toObject()["data"].toObject()["version"], "3.12.13");

        // Before the service confirms the application, requests wait and pushed data is not taken.
        QList<QJsonValue> answers;
        f.link.send(QJsonObject { { "command", "get-vault-object" } }, [&](const QJsonValue& a) { answers.append(a); });
        f.link.send(QJsonObject { { "command", "open-app" } }, nullptr);
        socket->answer(QJsonObject { { "command", "set-options" }, { "data", QJsonObject { { "autoLogin", true } } } });
        socket->answer(QJsonObject {
            { "command", "update-paired-quillmars-data" }, { "data", QJsonArray { key("a@example.com", true, 1) } } });
        QCOMPARE(socket->writtenCommands(), QStringList { "lock-auth-request" });
        QCOMPARE(f.storage.options(), QJsonValue(QMStorage::defaultOptions()));
        QVERIFY(f.link.pairedQuillmarsData().isEmpty());

        f.acceptedNonces.append(nonce);
        socket->answer(handshakeReply("2.6"));
        QTRY_VERIFY(f.link.authenticated());
        QCOMPARE(f.web.requestsTo("/api/check-nonce").size(), 1);
        QCOMPARE(f.web.requestsTo("/api/check-nonce")[0].json(), (QJsonObject { { "nonce", nonce } }));
        QCOMPARE(f.popups.last(), popup("ws-initializing", "Waiting for Data..."));
        QCOMPARE(socket->writtenCommands(),
            (QStringList { "lock-auth-request", "request-paired-quillmars-data", "get-vault-object" }));
        // What was asked after it waits behind the request on the wire.
        socket->answer(QJsonObject { { "data", QJsonObject { { "status", 0 } } } });
        QCOMPARE(answers.size(), 1);
        QCOMPARE(socket->writtenCommands().last(), "open-app");
        QVERIFY(f.link.accountsJSON().isEmpty());
    }

    void handshakeAnswers_data()
    {
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QJsonValue>("shown");

        QTest::newRow("no version") << QJsonValue(handshakeReply(QJsonValue::Undefined)) << true
                                    << QJsonValue(popup("generic-error",
                                           QJsonObject { { "title", "Authentication Error" },
                                               { "subtitle", "Unknown response" } }));
        QTest::newRow("2.5") << QJsonValue(handshakeReply("2.5")) << true
                             << QJsonValue(popup("ws-update", QJsonObject { { "app", true } }));
        QTest::newRow("no paired key") << QJsonValue(QJsonObject {
            { "status", -41 }, { "command", "lock-auth-request" }, { "data", QJsonObject { { "status", -41 } } } })
                                       << true << QJsonValue(popup("ws-auth-error", -41));
        QTest::newRow("nonce refused") << QJsonValue(handshakeReply("3.0.0")) << false
                                       << QJsonValue(popup("ws-auth-error", -83));
    }

    void handshakeAnswers()
    {
        QFETCH(QJsonValue, reply);
        QFETCH(bool, accepted);
        QFETCH(QJsonValue, shown);
        Fixture f;
        LogStore::shared().clear();
        auto [socket, nonce] = f.open();
        if (accepted) {
            f.acceptedNonces.append(nonce);
        }
        f.link.send(QJsonObject { { "command", "get-vault-object" } }, [](const QJsonValue&) {});
        socket->answer(reply);
        QTRY_COMPARE(f.popups.last(), shown);
        QVERIFY(!f.link.authenticated());
        // The failure is logged with the message the popover is given.
        const QString failure = u"lock-auth-request failed: "_qs
            + QString::fromUtf8(QJsonDocument(shown.toObject()).toJson(QJsonDocument::Compact));
        QVERIFY2(test::logLines(u"WebSocket", LogLevel::Error).contains(failure), qPrintable(failure));
        // Nothing but the handshake left for an application that is not confirmed.
        QCOMPARE(socket->writtenCommands(), QStringList { "lock-auth-request" });
        QVERIFY(!f.link.messageExecuting());
    }

    void refusalsOfTheHandshake()
    {
        Fixture f;
        auto [socket, nonce] = f.open();
        socket->answer(
            QJsonObject { { "command", "update-extension" }, { "data", QJsonObject { { "minVersion", "3.12.13" } } } });
        QCOMPARE(f.popups.last(), popup("ws-update", QJsonObject { { "extension", true } }));
        QVERIFY(!f.link.messageExecuting());
        socket->answer(QJsonObject { { "command", "lock-auth-response" } });
        QCOMPARE(f.popups.last(), popup("ws-update", QJsonObject { { "app", true } }));
        QCOMPARE(f.web.requestsTo("/api/check-nonce").size(), 0);
    }

    void noHandshakeWithoutRandomBytes()
    {
        Fixture f;
        f.random.failing = true;
        auto [socket, nonce] = f.open();
        QVERIFY(socket);
        QVERIFY(socket->written.isEmpty());
        QCOMPARE(f.popups.last(), popup("ws-initializing", "Authenticating..."));
        QVERIFY(!f.link.authenticated());

        // The next connection draws its nonce again.
        f.random.failing = false;
        socket->close();
        auto [again, fresh] = f.open();
        QVERIFY(again);
        QCOMPARE(again->writtenCommands(), QStringList { "lock-auth-request" });
        QCOMPARE(fresh.size(), 32);
    }

    void oneRequestOnTheWire()
    {
        Fixture f;
        ScriptedWebsocket* socket = f.authenticate();
        QVERIFY(socket);
        socket->written.clear();
        QStringList seen;
        f.link.send(QJsonObject { { "command", "first" } }, [&](const QJsonValue& reply) {
            seen.append("first answered, written: " + socket->writtenCommands().join(','));
            QCOMPARE(reply.toObject()["data"].toObject()["n"], 1);
        });
        f.link.send(QJsonObject { { "command", "second" } }, [&](const QJsonValue& reply) {
            seen.append("second answered with " + QString::number(reply["data"]["status"].toInteger()));
        });
        f.link.send(QJsonObject { { "command", "third" } }, [&](const QJsonValue& reply) {
            seen.append("third answered with " + QString::number(reply["data"]["status"].toInteger()));
        });
        QCOMPARE(socket->writtenCommands(), QStringList { "first" });

        // A command while a request waits is handled; the request keeps waiting.
        socket->answer(QJsonObject { { "command", "set-options" }, { "data", QJsonObject { { "autoLogin", true } } } });
        QCOMPARE(f.storage.options(), QJsonValue(QJsonObject { { "autoLogin", true } }));
        QVERIFY(seen.isEmpty());

        socket->answer(QJsonObject { { "data", QJsonObject { { "n", 1 } } } });
        // The application's error reply names the request it answers. An unknown command (-61) only
        // frees the wire: its asker hears nothing, the next request goes out.
        socket->answer(
            QJsonObject { { "status", -61 }, { "command", "second" }, { "data", QJsonObject { { "status", -61 } } } });
        QCOMPARE(seen, (QStringList { "first answered, written: first,second" }));
        QCOMPARE(socket->writtenCommands(), (QStringList { "first", "second", "third" }));
        socket->answer(
            QJsonObject { { "status", -64 }, { "command", "third" }, { "data", QJsonObject { { "status", -64 } } } });
        QCOMPARE(seen, (QStringList { "first answered, written: first,second", "third answered with -64" }));
        QVERIFY(!f.link.messageExecuting());
    }

    void lostConnection()
    {
        Fixture f;
        ScriptedWebsocket* socket = f.authenticate();
        QVERIFY(socket);
        const QString firstNonce = socket->written[0]["data"]["nonce"].toString();
        QList<QJsonValue> failed;
        const auto record = [&](const QJsonValue& reply) { failed.append(reply); };
        f.link.send(QJsonObject { { "command", "save-vault-object-p1" }, { "data", 1 } }, record);
        f.link.send(QJsonObject { { "command", "get-vault-object" } }, record);
        f.link.send(QJsonObject { { "command", "save-vault-object-p1" }, { "data", 2 } }, record);
        f.link.send(QJsonObject { { "command", "save-vault-object-p2" }, { "data", 3 } }, nullptr);
        QCOMPARE(socket->writtenCommands().count("save-vault-object-p2"), 1);
        f.availability.clear();
        f.popups.clear();

        socket->close();
        QCOMPARE(failed,
            (QList<QJsonValue> { QJsonObject {
                { "status", -1 }, { "command", "get-vault-object" }, { "data", QJsonObject { { "status", -1 } } } } }));
        QCOMPARE(f.popups,
            (QList<QJsonValue> { popup("ws-error", QJsonObject { { "nativeAppInstalled", true } }),
                popup("ws-initializing", "Connecting, Please Wait...") }));
        QCOMPARE(f.availability, QList<bool> { true });
        QVERIFY(!f.link.authenticated());
        QVERIFY(f.link.pairedQuillmarsData().isEmpty());
        QCOMPARE(f.link.resend().queue.size(), 2);

        LogStore::shared().clear();
        ScriptedWebsocket* again = f.authenticate();
        QVERIFY(again);
        // The saves are named by their commands, never by the items they carry.
        QVERIFY(test::logLines(u"WebSocket", LogLevel::Debug)
                    .contains(u"Resending data after connection cut: save-vault-object-p1, save-vault-object-p1"_qs));
        QVERIFY(again->written[0]["data"]["nonce"].toString() != firstNonce);
        // The saves cut off are written again, one awaiting its answer at a time.
        QCOMPARE(again->writtenCommands(),
            (QStringList { "lock-auth-request", "request-paired-quillmars-data", "save-vault-object-p1" }));
        QCOMPARE(again->written[2]["data"], 1);
        again->answer(QJsonObject { { "data", QJsonObject { { "status", 0 } } } });
        QCOMPARE(again->writtenCommands().last(), "save-vault-object-p1");
        QCOMPARE(again->written.last()["data"], 2);
        QVERIFY(f.link.resend().queue.isEmpty());
    }

    void checkNonceUnanswered()
    {
        Fixture f;
        f.web.on("POST", "/api/check-nonce", FakeWebService::Response::dropped());
        auto [socket, nonce] = f.open();
        socket->answer(handshakeReply("3.0.0"));
        QTRY_VERIFY(!f.web.requestsTo("/api/check-nonce").isEmpty());
        QCOMPARE(f.popups.last(), popup("ws-initializing", "Authenticating..."));
        f.clock.advance(59s);
        QVERIFY(socket->closedWith.isEmpty());
        f.clock.advance(1s);
        QCOMPARE(socket->closedWith, QList<quint16> { 1000 });
        QCOMPARE(f.popups.last(), popup("ws-initializing", "Connecting, Please Wait..."));
        QVERIFY(f.link.isConnecting());
    }

    void noAttemptWhileOneIsPending()
    {
        Fixture f;
        f.clock.advance(2s);
        f.clock.advance(2s);
        f.clock.advance(2s);
        QCOMPARE(f.sockets.made.size(), 1);
        f.sockets.last().fail();
        f.clock.advance(2s);
        QCOMPARE(f.sockets.made.size(), 2);
    }

    void pairedKeys()
    {
        Fixture f;
        ScriptedWebsocket* socket = f.authenticate();
        QVERIFY(socket);
        f.refreshes.clear();
        const auto push = [&](const QJsonArray& keys) {
            socket->answer(QJsonObject { { "command", "update-paired-quillmars-data" }, { "data", keys } });
        };
        LogStore::shared().clear();
        push({ key("a@example.com", false, 1), key("b@example.com", true, 2), key("c@example.com", true, 3) });
        // The trace of the comparison, with the accounts kept out of the stored log.
        const QStringList lines = test::logLines(u"WebSocket", LogLevel::Debug);
        for (const char* expected : { "AccountsInRange: <private>", "new accountsInRange: 2", "Before loop:  true",
                 "After loop:  true", "Refreshing content: <private>" }) {
            QVERIFY2(lines.contains(expected), qPrintable(lines.join(u'\n')));
        }
        QVERIFY2(!lines.join(u'\n').contains("example.com"), qPrintable(lines.join(u'\n')));
        QCOMPARE(f.link.pairedQuillmarsData(),
            (QJsonArray {
                key("b@example.com", true, 2), key("c@example.com", true, 3), key("a@example.com", false, 1) }));
        QCOMPARE(f.popups.last(), popup("display-paired-quillmars-data", f.link.pairedQuillmarsData()));
        QCOMPARE(f.link.accountsJSON().keys(), (QStringList { "a@example.com", "b@example.com", "c@example.com" }));
        QCOMPARE(f.link.accountsInRangeJSON().keys(), (QStringList { "b@example.com", "c@example.com" }));
        // The first data of a connection restarts every page.
        QCOMPARE(f.refreshes, (QList<Refresh> { { true, {} } }));

        push({ key("c@example.com", true, 3), key("b@example.com", true, 2) });
        QCOMPARE(f.refreshes.size(), 1);
        push({ key("c@example.com", true, 3), key("d@example.com", true, 4) });
        QCOMPARE(f.refreshes.size(), 2);
        push({});
        QCOMPARE(f.refreshes.size(), 3);
        QVERIFY(f.link.accountsJSON().isEmpty());

        // One account twice: both entries listed, the later account object kept. Only a true Bool is
        // in range.
        QJsonObject later = key("a@example.com", false, 5);
        const QJsonObject laterAccount { { "email", "a@example.com" }, { "userId", "u-5" }, { "name", "Ann" } };
        later["account"] = laterAccount;
        QJsonObject textual = key("e@example.com", true, 6);
        textual["inRange"] = "true";
        push({ key("a@example.com", true, 1), later, textual });
        QCOMPARE(f.link.pairedQuillmarsData(), (QJsonArray { key("a@example.com", true, 1), later, textual }));
        QCOMPARE(f.link.accountsJSON().value("a@example.com"), QJsonValue(laterAccount));
        QCOMPARE(f.link.accountsInRangeJSON(),
            (QJsonObject { { "a@example.com", key("a@example.com", true, 1)["account"] } }));
        QCOMPARE(f.link.accountsJSON().keys(), (QStringList { "a@example.com", "e@example.com" }));
    }

    void commands()
    {
        Fixture f;
        ScriptedWebsocket* socket = f.authenticate();
        QVERIFY(socket);
        const auto push = [&](const char* command, const QJsonValue& data = QJsonValue::Undefined) {
            QJsonObject message { { "command", command } };
            if (!data.isUndefined()) {
                message.insert("data", data);
            }
            socket->answer(message);
        };
        f.refreshes.clear();
        QJsonObject options = QMStorage::defaultOptions();
        options["generatePasswordDefaultLength"] = 20;
        LogStore::shared().clear();
        push("set-options", options);
        QVERIFY(test::logLines(u"WebSocket")
                    .contains("QMWebsocketWrapper: new options: " + JSONValue::redactedText(options)));
        QCOMPARE(f.storage.options(), QJsonValue(options));
        QVERIFY(f.refreshes.isEmpty());
        options["autofillAddresses"] = true;
        push("set-options", options);
        QCOMPARE(f.refreshes, (QList<Refresh> { { false, {} } }));

        push("credentials-updated", QJsonObject { { "urls", QJsonArray { "https://shop.example.com/login" } } });
        QCOMPARE(f.refreshes.last(), (Refresh { true, { "https://shop.example.com/login" } }));

        const qsizetype popups = f.popups.size();
        LogStore::shared().clear();
        push("lock-timeout-reached");
        push("no-such-command", QJsonObject { { "password", "Hunter-2-Secret" } });
        QCOMPARE(f.popups.size(), popups);
        QCOMPARE(f.refreshes.size(), 2);
        const QStringList lines = test::logLines(u"WebSocket");
        QVERIFY2(lines.contains("Unsupported lock-timeout-reached"), qPrintable(lines.join(u'\n')));
        QVERIFY2(
            lines.contains("Couldn't process command: no-such-command data:<private>"), qPrintable(lines.join(u'\n')));
        QVERIFY2(!lines.join(u'\n').contains("Hunter"), qPrintable(lines.join(u'\n')));
        push("update-extension", QJsonObject { { "minVersion", "3.12.13" } });
        QCOMPARE(f.popups.last(), popup("ws-update", QJsonObject { { "extension", true } }));
        push("lock-auth-response");
        QCOMPARE(f.popups.last(), popup("ws-update", QJsonObject { { "app", true } }));
    }
};

QTEST_GUILESS_MAIN(TestApplicationLink)
#include "TestApplicationLink.moc"
