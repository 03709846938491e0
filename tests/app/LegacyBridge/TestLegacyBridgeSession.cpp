#include <sys/stat.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "app/BridgeProtocol/NonceSender.h"
#include "app/BridgeProtocol/PinAttemptLimiter.h"
#include "app/BridgeServers/LegacyWebSocketManager.h"
#include "app/BridgeServers/PeerVerification.h"
#include "app/BridgeServers/PortVerifierProtocol.h"
#include "app/BridgeServers/SafariVerifier.h"
#include "app/BridgeServers/WebSocketServer.h"
#include "app/LegacyBridge/LegacyCommandRouter.h"
#include "app/LegacyBridge/LegacyWebSocketHandler.h"
#include "core/Account/AuthenticationWebProtocol.h"
#include "core/Account/LoginError.h"
#include "core/Account/LoginResponse.h"
#include "core/Foundation/AppNotifications.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/Clock.h"
#include "core/KeyDevices/KeyDeviceKeys.h"
#include "core/KeyDevices/LocalLockId.h"
#include "platform/Contacts/memory/MemoryContacts.h"
#include "platform/LocalWebSocket/linux/QtLocalWebSocketServer.h"
#include "platform/PeerProcess/linux/ProcPeerProcessResolver.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/app/BridgeProtocol/BridgeCommandFixture.h"
#include "tests/support/BrowserClient/LegacyBrowserClient.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/FreePort.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedKey.h"
#include "tests/support/SignedInVault.h"

using namespace quillmar;
using namespace quillmar::test;

namespace {

const QString LegacyOrigin = QStringLiteral("chrome-extension://quillmarlegacytestabcdefghijklmn");
const QString SafariOrigin = QStringLiteral("ws://localhost:35734");

quint64 legacyInode(const QString& path)
{
    struct stat file { };
    ::stat(path.toLocal8Bit().constData(), &file);
    return file.st_ino;
}

// Lets this test program in as the browser "chrome" on the older extensions' port.
class LegacyTestVerifier final : public PortVerifierProtocol {
public:
    bool isValid(const QString& origin) override { return origin == LegacyOrigin; }
    std::optional<QString> validatedBrowserName(const platform::ExecutableIdentity& running) override
    {
        if (running.inode == legacyInode(QStringLiteral("/proc/self/exe"))
            || running.inode == legacyInode(QStringLiteral(QUILLMAR_BROWSER_CLIENT))) {
            return QStringLiteral("chrome");
        }
        return std::nullopt;
    }
};

// The web service's login as the test scripts it: every call recorded, a failure when one is set.
class ScriptedLogin final : public AuthenticationWebProtocol {
public:
    QList<std::pair<QString, QString>> logins;
    std::exception_ptr failure;

    QCoro::Task<LoginResponse> performLogin(QString email, QString password) override
    {
        logins.append({ email, password });
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return LoginResponse {};
    }
    QCoro::Task<RegisterUserResponse> performRegisterUser(QString, QString, QString) override
    {
        throw std::logic_error("not used");
    }
    QCoro::Task<> sendLowBatteryEmail(QString, LockId, SerialNumber, int) override { co_return; }
    QCoro::Task<> resendConfirmationEmail(QString) override { co_return; }
    QCoro::Task<GetUserIdResponse> getUserId(QString) override { throw std::logic_error("not used"); }
};

QJsonObject credWeb(const QString& url)
{
    return QJsonObject { { "type", "credWeb" }, { "url", url } };
}

} // namespace

class TestLegacyBridgeSession : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<BridgeAccounts> m_accounts;
    std::shared_ptr<User> m_user;
    std::shared_ptr<ScriptedKey> m_key;
    std::shared_ptr<ScriptedLogin> m_login;
    std::unique_ptr<NotificationCenter> m_center;
    std::unique_ptr<LegacyWebSocketManager> m_manager;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SignedInVault> m_vault;
    quint16 m_port = 0;
    quint16 m_safariPort = 0;

    // The servers of both ports over `store` (the fixture's accounts when none).
    void startManager(const QString& safariHost, std::shared_ptr<UserStore> store = nullptr)
    {
        m_manager.reset();
        if (!store) {
            store = m_accounts->store;
        }
        auto defaults = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("legacy"));
        auto settings = std::make_shared<AppSettings>(defaults, defaults);
        LegacyCommandRouter::Services services;
        services.userStore = store;
        services.settings = settings;
        services.vaultObjectCache = m_accounts->cache;
        services.authentication = m_login;
        services.nonceSender = std::make_shared<NonceSender>(m_service->makeClient());
        services.localLockId = std::make_shared<LocalLockId>(std::make_shared<platform::MemoryKeychain>());
        services.contacts = std::make_shared<platform::MemoryContacts>();
        services.notifications = m_center.get();
        services.clock = m_clock.get();
        services.pinAttempts = std::make_shared<PinAttemptLimiter>(*m_clock);
        auto router = std::make_shared<LegacyCommandRouter>(services);
        auto factory
            = [store, router](const QString& browser, quint16 port, const platform::ExecutableIdentity& program) {
                  return std::make_shared<LegacyWebSocketHandler>(browser, port, program, store, router);
              };
        auto peers = std::make_shared<PeerVerification>(std::make_shared<platform::ProcPeerProcessResolver>());
        m_port = test::freeLocalPort();
        m_safariPort = test::freeLocalPort();
        auto server = std::make_unique<WebSocketServer>(m_port, std::make_unique<platform::QtLocalWebSocketServer>(),
            std::make_shared<LegacyTestVerifier>(), peers, factory, Clock::system());
        auto safari
            = std::make_unique<WebSocketServer>(m_safariPort, std::make_unique<platform::QtLocalWebSocketServer>(),
                std::make_shared<SafariVerifier>(QStringLiteral("ABCDE12345"), safariHost), peers, factory,
                Clock::system());
        m_manager = std::make_unique<LegacyWebSocketManager>(
            std::move(server), std::move(safari), store, settings, *m_center);
        QVERIFY(m_manager->server().isListening());
        QVERIFY(m_manager->safariServer().isListening());
    }

    std::unique_ptr<LegacyBrowserClient> connected(bool safari = false)
    {
        auto client = std::make_unique<LegacyBrowserClient>(safari ? SafariOrigin : LegacyOrigin);
        if (!client->connectTo(safari ? m_safariPort : m_port)) {
            return nullptr;
        }
        return client;
    }

    // The frames a command answers with, fenced by "request-paired-quillmars-data": everything
    // before the fence's two frames belongs to the command, so "nothing" is seen without a wait.
    static QList<QJsonObject> answerOf(LegacyBrowserClient& client, const QString& text)
    {
        client.sendRaw(text);
        client.send(QStringLiteral("request-paired-quillmars-data"));
        QList<QJsonObject> frames;
        while (true) {
            const QList<QJsonObject> next = client.receive(1);
            if (next.isEmpty()) {
                return frames << QJsonObject { { "timeout", true } };
            }
            if (next.first().value(u"command").toString() == u"update-paired-quillmars-data") {
                client.receive(1);
                return frames;
            }
            frames.append(next.first());
        }
    }

    static QString frame(const QString& command, const QJsonValue& data)
    {
        return QString::fromUtf8(
            QJsonDocument(QJsonObject { { "command", command }, { "data", data } }).toJson(QJsonDocument::Compact));
    }

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<FakeWebService>();
        m_service->on("POST", QStringLiteral("/api/send-nonce"), FakeWebService::Response::envelope(0));
        m_accounts = std::make_unique<BridgeAccounts>();
        m_user = m_accounts->addUser(1);
        m_key = ScriptedKey::make(QStringLiteral("Desk"), m_user->id(), QStringLiteral("AA:BB:CC:DD:EE:01"));
        m_user->addKey(m_key);
        m_user->passwordConfirmed();
        m_accounts->load(m_user, { { 1, webItem(QStringLiteral("ann"), QStringLiteral("https://shop.example.de")) } });
        m_login = std::make_shared<ScriptedLogin>();
        m_center = std::make_unique<NotificationCenter>();
        m_clock = std::make_unique<ManualClock>();
        startManager(QCoreApplication::applicationFilePath());
    }

    void cleanup()
    {
        m_manager.reset();
        m_vault.reset();
        m_center.reset();
    }

    void framesWithoutAKnownCommandGetOneEnvelopeEach()
    {
        const auto client = connected();
        QVERIFY(client);
        for (const QString& text : { frame(QStringLiteral("Browser-State"), QJsonObject { { "active", true } }),
                 frame(QStringLiteral("nope"), QJsonObject {}), QStringLiteral(R"({"data":{}})"),
                 QStringLiteral("x") }) {
            const QList<QJsonObject> frames = answerOf(*client, text);
            QCOMPARE(frames.size(), 1);
            QCOMPARE(frames.first().value(u"status").toInt(), -61);
            QCOMPARE(frames.first().value(u"data").toObject().value(u"status").toInt(), -61);
        }
        // Keys beside "command" and "data" are ignored.
        client->sendRaw(QStringLiteral(R"({"command":"request-paired-quillmars-data","extra":[1],"senderId":"x"})"));
        const QList<QJsonObject> answer = client->receive(2);
        QCOMPARE(answer.size(), 2);
        QCOMPARE(answer[0].value(u"command").toString(), QStringLiteral("update-paired-quillmars-data"));
        QCOMPARE(answer[1].value(u"command").toString(), QStringLiteral("set-options"));
    }

    void lockAuthTurnsAwayOldExtensions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("passes");
        QTest::newRow("3.12.13") << "3.12.13" << true;
        QTest::newRow("3.12.14") << "3.12.14" << true;
        QTest::newRow("3.13") << "3.13" << true;
        QTest::newRow("10.0") << "10.0" << true;
        QTest::newRow("3.12.12") << "3.12.12" << false;
        QTest::newRow("3.9") << "3.9" << false;
        QTest::newRow("2.99.99") << "2.99.99" << false;
        QTest::newRow("empty") << "" << false;
    }

    void lockAuthTurnsAwayOldExtensions()
    {
        QFETCH(QString, version);
        QFETCH(bool, passes);
        const auto client = connected();
        QVERIFY(client);
        const QString request
            = frame(QStringLiteral("lock-auth-request"), QJsonObject { { "version", version }, { "nonce", "ab12" } });
        if (!passes) {
            const QList<QJsonObject> frames = answerOf(*client, request);
            QCOMPARE(frames,
                (QList<QJsonObject> { QJsonObject {
                    { "command", "update-extension" }, { "data", QJsonObject { { "minVersion", "3.12.13" } } } } }));
            QVERIFY(m_service->requestsTo(QStringLiteral("/api/send-nonce")).isEmpty());
            return;
        }
        // The answer waits for the web service, so no fence: its three frames come together.
        client->sendRaw(request);
        const QList<QJsonObject> frames = client->receive(3);
        QCOMPARE(frames.size(), 3);
        QVERIFY(!frames[0].contains(u"command"));
        QCOMPARE(frames[0].value(u"data").toObject().value(u"status").toInt(-1), 0);
        QVERIFY(frames[0].value(u"data").toObject().value(u"version").isString());
        QCOMPARE(frames[1].value(u"command").toString(), QStringLiteral("update-paired-quillmars-data"));
        QCOMPARE(frames[2].value(u"command").toString(), QStringLiteral("set-options"));
        const auto sent = m_service->requestsTo(QStringLiteral("/api/send-nonce"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json().value(u"nonce").toString(), QStringLiteral("ab12"));
    }

    void lockAuthFailures()
    {
        const auto client = connected();
        QVERIFY(client);
        m_service->on("POST", QStringLiteral("/api/send-nonce"), FakeWebService::Response::envelope(-1));
        const QString request
            = frame(QStringLiteral("lock-auth-request"), QJsonObject { { "version", "3.12.13" }, { "nonce", "n" } });
        LogStore::shared().clear();
        client->sendRaw(request);
        QList<QJsonObject> frames = client->receive(1);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first().value(u"status").toInt(), -83);
        QCOMPARE(frames.first().value(u"command").toString(), QStringLiteral("lock-auth-request"));
        QVERIFY(
            test::logLines(u"WebSocket", LogLevel::Error).contains(QStringLiteral("Failed to send nonce: <private>")));

        m_accounts->store->setUsers({});
        frames = answerOf(*client, request);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first().value(u"status").toInt(), -41);
        QVERIFY(test::logLines(u"WebSocket", LogLevel::Info).contains(QStringLiteral("No paired quillmar found")));
        // An old extension is turned away before anything else, signed in or not.
        const qsizetype nonces = m_service->requestsTo(QStringLiteral("/api/send-nonce")).size();
        frames = answerOf(*client,
            frame(QStringLiteral("lock-auth-request"), QJsonObject { { "version", "3.9" }, { "nonce", "n" } }));
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first().value(u"command").toString(), QStringLiteral("update-extension"));
        QCOMPARE(m_service->requestsTo(QStringLiteral("/api/send-nonce")).size(), nonces);

        frames
            = answerOf(*client, frame(QStringLiteral("lock-auth-request"), QJsonObject { { "version", "3.12.13" } }));
        QCOMPARE(frames.first().value(u"status").toInt(), -64);
    }

    void browserStateIsPostedAndAnswersNothing()
    {
        QList<QVariant> posted;
        const auto token = m_center->observe(
            AppNotifications::browserActive.toString(), this, [&posted](const Notification& notification) {
                posted.append(notification.object ? notification.object->property("value") : QVariant());
            });
        const auto client = connected();
        QVERIFY(client);
        QCOMPARE(answerOf(*client, frame(QStringLiteral("browser-state"), QJsonObject { { "active", true } })),
            QList<QJsonObject> {});
        QCOMPARE(answerOf(*client, frame(QStringLiteral("browser-state"), QJsonObject { { "active", false } })),
            QList<QJsonObject> {});
        const QList<QJsonObject> refused
            = answerOf(*client, frame(QStringLiteral("browser-state"), QJsonObject { { "active", 1 } }));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().value(u"status").toInt(), -64);
        QTRY_COMPARE(posted.size(), 2);
        QCOMPARE(posted, (QList<QVariant> { true, false }));
    }

    void aConfirmedPasswordOpensTheNextLookupOfThatConnectionOnly()
    {
        const auto client = connected();
        const auto other = connected();
        QVERIFY(client && other);
        const QString lookup
            = frame(QStringLiteral("get-vault-object"), QJsonArray { credWeb("https://shop.example.de") });
        const auto credentials = [&lookup](LegacyBrowserClient& peer) {
            const QList<QJsonObject> frames = answerOf(peer, lookup);
            return frames.size() == 1 ? frames.first().value(u"data").toObject().value(u"credentials").toArray().size()
                                      : -1;
        };
        // The key is paired but away: credentials are withheld, the rest answers.
        QCOMPARE(credentials(*client), 0);

        const QList<QJsonObject> confirmed = answerOf(*client,
            frame(QStringLiteral("auth-vault-password"),
                QJsonObject { { "userId", m_user->id().uuidString().toUpper() }, { "password", "secret" } }));
        QCOMPARE(confirmed, (QList<QJsonObject> { QJsonObject { { "data", QJsonObject { { "status", 0 } } } } }));
        QCOMPARE(m_login->logins,
            (QList<std::pair<QString, QString>> { { QStringLiteral("user1@example.com"), QStringLiteral("secret") } }));

        QCOMPARE(credentials(*other), 0);
        QCOMPARE(credentials(*client), 1);
        QCOMPARE(credentials(*client), 0);

        // With the key in range, an unlocked account gives its credentials.
        m_key->setAuthenticated(true);
        QCOMPARE(credentials(*other), 1);
        // Without any paired key there is nothing to be out of range of.
        m_key->setAuthenticated(false);
        QCOMPARE(credentials(*other), 0);
        m_user->setKeys({});
        QCOMPARE(credentials(*other), 1);
    }

    void authVaultPasswordFailures_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("loginError");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("asksTheService");
        const QString known = QStringLiteral(R"({"userId":"%1","password":"p"})");
        const QString user = commandUserId(1).uuidString();
        QTest::newRow("unknown account") << known.arg(commandUserId(9).uuidString()) << -1 << -21 << false;
        QTest::newRow("no password") << QStringLiteral(R"({"userId":"%1"})").arg(user) << -1 << -64 << false;
        QTest::newRow("no uuid") << known.arg(QStringLiteral("me")) << -1 << -64 << false;
        QTest::newRow("invalidEmail") << known.arg(user) << int(LoginErrorCode::invalidEmail) << -21 << true;
        QTest::newRow("invalidPassword") << known.arg(user) << int(LoginErrorCode::invalidPassword) << -22 << true;
        QTest::newRow("noPasswordSet") << known.arg(user) << int(LoginErrorCode::noPasswordSet) << -22 << true;
        QTest::newRow("unconfirmedEmail") << known.arg(user) << int(LoginErrorCode::unconfirmedEmail) << -64 << true;
        QTest::newRow("otherAccount") << known.arg(user) << int(LoginErrorCode::emailAssociatedWithDifferentAccount)
                                      << -64 << true;
        QTest::newRow("transport") << known.arg(user) << 99 << -10 << true;
    }

    void authVaultPasswordFailures()
    {
        QFETCH(QString, body);
        QFETCH(int, loginError);
        QFETCH(int, status);
        QFETCH(bool, asksTheService);
        if (loginError == 99) {
            m_login->failure = std::make_exception_ptr(std::runtime_error("offline"));
        } else if (loginError >= 0) {
            m_login->failure = std::make_exception_ptr(LoginError(static_cast<LoginErrorCode>(loginError)));
        }
        const auto client = connected();
        QVERIFY(client);
        const QList<QJsonObject> frames
            = answerOf(*client, QStringLiteral(R"({"command":"auth-vault-password","data":%1})").arg(body));
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first().value(u"status").toInt(), status);
        QCOMPARE(m_login->logins.size(), asksTheService ? 1 : 0);
        // A failed confirmation opens nothing.
        const QList<QJsonObject> lookup = answerOf(
            *client, frame(QStringLiteral("get-vault-object"), QJsonArray { credWeb("https://shop.example.de") }));
        QCOMPARE(lookup.first().value(u"data").toObject().value(u"credentials").toArray(), QJsonArray {});
    }

    // A burst of PIN guesses over both ports, against the account's real vault session and the fake
    // web service's PIN check: five reach the service, the rest are answered as wrong PINs.
    void guessingThePinOverBothPortsIsPaused()
    {
        const UserId ann = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
        m_vault = std::make_unique<SignedInVault>();
        const std::shared_ptr<User> user
            = m_vault->signIn(ann, QStringLiteral("ann@example.com"), QStringLiteral("Ann"));
        m_vault->vault().setPin(ann, QStringLiteral("2468"));
        const VaultObjectId item = m_vault->vault().addItem(ann,
            QJsonObject { { "type", "credBase" }, { "username", "ann" }, { "password", "pw" },
                { "usages", QJsonArray { credWeb("https://shop.example.de") } },
                { "meta",
                    QJsonArray {
                        QJsonObject { { "type", "2fa" }, { "data", QJsonObject { { "enabled", true } } } } } } });
        QVERIFY(m_vault->reloaded(*user, item));
        auto store = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
        store->addUser(user);
        startManager(QCoreApplication::applicationFilePath(), store);
        const auto older = connected();
        const auto safari = connected(true);
        QVERIFY(older && safari);
        const auto guess = [&](const QString& pin) {
            return frame(QStringLiteral("get-vault-object-2fa"),
                QJsonObject { { "type", "pin" }, { "credId", item.uuidString() }, { "userId", ann.uuidString() },
                    { "pin", pin } });
        };
        const auto statuses = [](const QList<QJsonObject>& frames) {
            QList<int> found;
            for (const QJsonObject& answer : frames) {
                found.append(answer.value(u"data").toObject().value(u"status").toInt(1));
            }
            return found;
        };

        for (int i = 0; i < 69; ++i) {
            (i % 2 == 0 ? older : safari)->sendRaw(guess(QStringLiteral("%1").arg(i, 4, 10, QChar(u'0'))));
        }
        QCOMPARE(statuses(older->receive(35)), QList<int>(35, -222));
        QCOMPARE(statuses(safari->receive(34)), QList<int>(34, -222));
        QCOMPARE(m_vault->requestsTo(QStringLiteral("2fa/check")), 5);

        // Paused: the right PIN too, without asking the service.
        QCOMPARE(statuses(answerOf(*older, guess(QStringLiteral("2468")))), QList<int> { -222 });
        QCOMPARE(m_vault->requestsTo(QStringLiteral("2fa/check")), 5);
        m_clock->advance(PinAttemptLimiter::FirstLockout);
        // The answer waits for the service, so no fence.
        older->sendRaw(guess(QStringLiteral("2468")));
        const QList<QJsonObject> answered = older->receive(1);
        QCOMPARE(statuses(answered), QList<int> { 0 });
        QCOMPARE(
            answered.first().value(u"data").toObject().value(u"credential").toObject().value(u"password").toString(),
            QStringLiteral("pw"));
    }

    void pushesReachThePeersOfBothPorts()
    {
        const auto older = connected();
        const auto safari = connected(true);
        QVERIFY(older && safari);
        // Pushes reach a connection once its holders passed the check after the upgrade.
        const auto checked = [this] {
            for (WebSocketServer* server : { &m_manager->server(), &m_manager->safariServer() }) {
                const auto& connections = server->connections();
                if (connections.size() != 1 || !connections.cbegin()->confirmed) {
                    return false;
                }
            }
            return true;
        };
        QTRY_VERIFY(checked());
        // Each connection's handler names itself by the browser and the peer's port.
        for (WebSocketServer* server : { &m_manager->server(), &m_manager->safariServer() }) {
            const WebSocketServer::Connection& connection = *server->connections().cbegin();
            const auto* handler = dynamic_cast<const LegacyWebSocketHandler*>(connection.handler.get());
            QVERIFY(handler);
            QCOMPARE(
                handler->description(), connection.browser + u':' + QString::number(connection.endpoints.peerPort));
            QVERIFY(!connection.browser.isEmpty());
        }
        const auto commands = [](LegacyBrowserClient& client, int count) {
            QStringList names;
            for (const QJsonObject& frame : client.receive(count)) {
                names.append(frame.value(u"command").toString());
            }
            return names;
        };
        const QStringList twice { "update-paired-quillmars-data", "set-options", "update-paired-quillmars-data",
            "set-options" };
        m_center->post(KeyDeviceKeys::keyRangeUpdated);
        QCOMPARE(commands(*older, 4), twice);
        QCOMPARE(commands(*safari, 4), twice);
        m_center->post(KeyDeviceKeys::keyDetailUpdated);
        QCOMPARE(commands(*older, 2), twice.mid(0, 2));
        QCOMPARE(commands(*safari, 2), twice.mid(0, 2));

        m_center->post(QStringLiteral("updateVaultObjects"), nullptr,
            { { QStringLiteral("credIds"), QVariant::fromValue(QList<VaultObjectId> { commandItemId(1) }) } });
        for (LegacyBrowserClient* client : { older.get(), safari.get() }) {
            const QList<QJsonObject> updated = client->receive(1);
            QCOMPARE(updated.size(), 1);
            QCOMPARE(updated.first(),
                (QJsonObject { { "command", "credentials-updated" },
                    { "data", QJsonObject { { "urls", QJsonArray { "example.de", "" } } } } }));
        }

        m_center->post(AppNotifications::lockTimeoutReached.toString());
        m_center->post(AppNotifications::lockTimeoutReached.toString());
        const QList<QJsonObject> timedOut = older->receive(2);
        QCOMPARE(timedOut,
            (QList<QJsonObject> { QJsonObject { { "command", "lock-timeout-reached" } },
                QJsonObject { { "command", "lock-timeout-reached" } } }));
        QCOMPARE(safari->receive(2), timedOut);
    }

    // "credentials-updated" names every site of the changed items once, from their addresses and
    // their navigation addresses, an empty one as the empty name; ids the vault does not hold add
    // nothing, and the message still goes.
    void credentialsUpdatedNamesEachChangedSiteOnce_data()
    {
        QTest::addColumn<QList<int>>("changed");
        QTest::addColumn<QStringList>("sites");
        QTest::newRow("nothing held") << QList<int> { 9 } << QStringList {};
        QTest::newRow("two items on one site, no navigation address")
            << QList<int> { 1, 2 } << QStringList { "", "example.de" };
        QTest::newRow("one item, two sites") << QList<int> { 3 } << QStringList { "example.com", "example.org" };
    }

    void credentialsUpdatedNamesEachChangedSiteOnce()
    {
        QFETCH(QList<int>, changed);
        QFETCH(QStringList, sites);
        QJsonObject twoSites = webItem(QStringLiteral("cy"), QString());
        twoSites.insert(QStringLiteral("usages"),
            QJsonArray { QJsonObject { { "type", "credWeb" }, { "url", "https://login.example.com" },
                { "navigateUrl", "https://www.example.org/account" } } });
        m_accounts->load(m_user,
            { { 1, webItem(QStringLiteral("ann"), QStringLiteral("https://shop.example.de")) },
                { 2, webItem(QStringLiteral("bob"), QStringLiteral("https://www.example.de/login")) },
                { 3, twoSites } });
        const auto client = connected();
        QVERIFY(client);
        QTRY_VERIFY(
            m_manager->server().connections().size() == 1 && m_manager->server().connections().cbegin()->confirmed);

        QList<VaultObjectId> ids;
        for (const int n : std::as_const(changed)) {
            ids.append(commandItemId(n));
        }
        m_center->post(
            QStringLiteral("updateVaultObjects"), nullptr, { { QStringLiteral("credIds"), QVariant::fromValue(ids) } });
        const QList<QJsonObject> frames = client->receive(1);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first().value(u"command").toString(), QStringLiteral("credentials-updated"));
        QStringList named;
        for (const QJsonValue& site : frames.first().value(u"data").toObject().value(u"urls").toArray()) {
            named.append(site.toString());
        }
        named.sort();
        QCOMPARE(named, sites);
    }

    // The client program as a person runs it by hand: every frame printed as it came, and a failed
    // command makes its exit status 1.
    void theClientProgramSpeaksThePlainBridgeOnBothPorts()
    {
        startManager(QStringLiteral(QUILLMAR_BROWSER_CLIENT));
        const auto run = [](const QStringList& arguments, int* exitCode) {
            QProcess client;
            QSignalSpy finished(&client, &QProcess::finished);
            client.start(QStringLiteral(QUILLMAR_BROWSER_CLIENT), QStringList { "--legacy" } + arguments);
            if (!finished.wait(30000)) {
                client.kill();
                client.waitForFinished();
                return QStringList {};
            }
            *exitCode = client.exitCode();
            QStringList commands;
            for (const QByteArray& line : client.readAllStandardOutput().split('\n')) {
                const QJsonObject frame = QJsonDocument::fromJson(line).object();
                if (!line.isEmpty()) {
                    commands.append(frame.contains(u"command") ? frame.value(u"command").toString()
                                                               : QString::number(frame.value(u"status").toInt()));
                }
            }
            return commands;
        };
        int exitCode = -1;
        QCOMPARE(run({ "--port", QString::number(m_port), "--origin", LegacyOrigin, "lock-auth", "paired" }, &exitCode),
            (QStringList {
                "0", "update-paired-quillmars-data", "set-options", "update-paired-quillmars-data", "set-options" }));
        QCOMPARE(exitCode, 0);
        QCOMPARE(run({ "--port", QString::number(m_safariPort), "--origin", SafariOrigin, "send", "browser-state",
                         R"({"active":1})" },
                     &exitCode),
            QStringList { "browser-state" });
        QCOMPARE(exitCode, 1);
    }

    void theSafariPortAdmitsOnlyTheConfiguredHost()
    {
        startManager(QStringLiteral("/bin/sh"));
        LegacyBrowserClient client(SafariOrigin);
        client.timeoutMs = 3000;
        QVERIFY(!client.connectTo(m_safariPort));
        QVERIFY(connected());
    }
};

QTEST_GUILESS_MAIN(TestLegacyBridgeSession)
#include "TestLegacyBridgeSession.moc"
