#include <QSignalSpy>
#include <QTest>

#include "app/BridgeProtocol/BridgeCommandRouter.h"
#include "app/BridgeProtocol/BridgeAuthorisationKeys.h"
#include "app/BridgeProtocol/OpenAppHandler.h"
#include "app/Shell/BoolBox.h"
#include "core/Foundation/AppNotifications.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/VaultObjectIdBox.h"
#include "core/Foundation/DecodingError.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/Vault/UsageHistoryItem.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/app/BridgeProtocol/BridgeCommandFixture.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SettledCenter.h"

using namespace quillmar;
using namespace quillmar::test;

class TestBridgeCommands : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BridgeAccounts> m_accounts;
    std::shared_ptr<User> m_first;
    std::shared_ptr<User> m_second;
    std::shared_ptr<platform::MemorySettingsStore> m_defaults;
    std::unique_ptr<NotificationCenter> m_center;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<BridgeCommandRouter> m_router;
    int m_activations = 0;

    // The reply of a command that needs nobody, or the status it failed with (as the text "status N").
    QByteArray run(BrowserCommand command, const QByteArray& payload)
    {
        return commandOutcome(*m_router->makeHandler(command, QStringLiteral("chrome")), payload);
    }

    QJsonObject runJson(BrowserCommand command, const QJsonObject& payload)
    {
        return QJsonDocument::fromJson(run(command, commandPayload(payload))).object();
    }

    static QStringList usernamesOf(const QJsonObject& reply)
    {
        QStringList names;
        for (const QJsonValue& credential : reply.value(u"credentials").toArray()) {
            names.append(credential.toObject().value(u"username").toString());
        }
        return names;
    }

private Q_SLOTS:
    void init()
    {
        m_accounts = std::make_unique<BridgeAccounts>();
        m_first = m_accounts->addUser(1);
        m_second = m_accounts->addUser(2);
        m_accounts->store->setActiveUser(m_first->id());
        m_first->passwordConfirmed();
        m_second->passwordConfirmed();
        QJsonObject protectedItem
            = withMeta(webItem(QStringLiteral("zed"), QStringLiteral("https://vault.example.net")),
                QJsonObject { { QStringLiteral("type"), QStringLiteral("credentialHistory") },
                    { QStringLiteral("data"), QJsonArray {} } });
        protectedItem = withUsage(protectedItem,
            QJsonObject { { QStringLiteral("type"), QStringLiteral("credOTPAuth") },
                { QStringLiteral("uri"), QStringLiteral("otpauth://totp/x?secret=JBSWY3DPEHPK3PXP") } });
        protectedItem = withUsage(protectedItem, passkeyUsage(QStringLiteral("example.com")));
        protectedItem
            = withUsage(protectedItem, QJsonObject { { QStringLiteral("type"), QStringLiteral("credMystery") } });
        m_accounts->load(m_first,
            {
                { 1, webItem(QStringLiteral("Alice"), QStringLiteral("https://shop.example.de")) },
                { 2,
                    withUsage(webItem(QStringLiteral("bob"), QString()), passkeyUsage(QStringLiteral("EXAMPLE.com"))) },
                { 3,
                    withMeta(webItem(QStringLiteral("Alice"), QStringLiteral("https://other.org")),
                        QJsonObject { { QStringLiteral("type"), QStringLiteral("archived") },
                            { QStringLiteral("data"), QJsonObject { { QStringLiteral("archived"), true } } } }) },
                { 4, protectedItem },
                { 5, webItem(QStringLiteral("Alice"), QStringLiteral("https://third.org")) },
                { 6, webItem(QStringLiteral("alice"), QStringLiteral("https://fourth.org")) },
            });
        m_accounts->load(m_second,
            {
                { 11, webItem(QStringLiteral("carol"), QStringLiteral("https://www.example.de/welcome")) },
                { 12, webItem(QStringLiteral("bob"), QStringLiteral("https://bank.example.fr")) },
            });

        m_defaults = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("bridge-commands"));
        auto settings = std::make_shared<AppSettings>(m_defaults, m_defaults);
        m_center = std::make_unique<NotificationCenter>();
        m_clock = std::make_unique<ManualClock>();
        m_service = std::make_unique<FakeWebService>();
        m_service->on("POST", QStringLiteral("/api/log-event"), FakeWebService::Response::envelope(0));
        m_activations = 0;
        AuthenticateForBrowserExtension::Services authorisation;
        authorisation.notifications = m_center.get();
        authorisation.clock = m_clock.get();
        m_router = std::make_unique<BridgeCommandRouter>(BridgeCommandRouter::Services { m_accounts->store, settings,
            m_accounts->cache, m_service->makeClient(), authorisation, [this] { ++m_activations; } });
    }

    void everyCommandHasAHandler()
    {
        for (const auto& entry : enumTable<BrowserCommand>.cases) {
            QVERIFY2(m_router->makeHandler(entry.value, QStringLiteral("chrome")), qPrintable(entry.text.toString()));
        }
    }

    void listChoosesItems_data()
    {
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<QStringList>("usernames");
        // Session order is title then username; titles are the site domains.
        QTest::newRow("no keys: everything, first account first")
            << QJsonObject {} << QStringList { "bob", "Alice", "zed", "alice", "Alice", "Alice", "carol", "bob" };
        QTest::newRow("empty domains: everything")
            << QJsonObject { { "domains", QJsonArray {} } }
            << QStringList { "bob", "Alice", "zed", "alice", "Alice", "Alice", "carol", "bob" };
        QTest::newRow("page URL matches a sibling host by site")
            << QJsonObject { { "domains", QJsonArray { "https://www.example.de/login" } } }
            << QStringList { "Alice", "carol" };
        QTest::newRow("rpId alone: passkeys of exactly that RP")
            << QJsonObject { { "rpId", "example.com" } } << QStringList { "zed" };
        // A passkey is kept under the relying party as a browser reads it: lower case, ACE form.
        QTest::newRow("rpId as written, or as a passkey made for it is kept")
            << QJsonObject { { "rpId", "EXAMPLE.com" } } << QStringList { "bob", "zed" };
        QTest::newRow("rpId in full-width letters: as kept")
            << QJsonObject { { "rpId", "ｅｘａｍｐｌｅ.com" } } << QStringList { "zed" };
        QTest::newRow("rpId of another host: none")
            << QJsonObject { { "rpId", "login.example.com" } } << QStringList {};
        QTest::newRow("domain and RP of one item: listed once")
            << QJsonObject { { "domains", QJsonArray { "vault.example.net" } }, { "rpId", "example.com" } }
            << QStringList { "zed" };
        QTest::newRow("archived items are listed")
            << QJsonObject { { "domains", QJsonArray { "other.org" } } } << QStringList { "Alice" };
    }

    void listChoosesItems()
    {
        QFETCH(QJsonObject, request);
        QFETCH(QStringList, usernames);
        QCOMPARE(usernamesOf(runJson(BrowserCommand::listVaultObjects, request)), usernames);
    }

    void listSkipsLockedAndEmptyAccounts()
    {
        m_first->invalidateAuthenticationState();
        QCOMPARE(usernamesOf(runJson(BrowserCommand::listVaultObjects, {})), (QStringList { "carol", "bob" }));
        m_accounts->managers.at(1)->store.reset();
        QCOMPARE(usernamesOf(runJson(BrowserCommand::listVaultObjects, {})), QStringList {});
        m_second->invalidateAuthenticationState();
        QCOMPARE(run(BrowserCommand::listVaultObjects, "{}"), QByteArray("status -54"));
    }

    void listStripsSecrets()
    {
        const QJsonObject reply
            = runJson(BrowserCommand::listVaultObjects, QJsonObject { { "rpId", QStringLiteral("example.com") } });
        const QJsonObject record = reply.value(u"credentials").toArray().first().toObject();
        QCOMPARE(record.value(u"password").toString(QStringLiteral("absent")), QString());
        QCOMPARE(record.value(u"credId").toString(), commandItemId(4).uuidString());
        QCOMPARE(record.value(u"userId").toString(), m_first->id().uuidString());
        QCOMPARE(record.value(u"isChimeMFAEnabled").toBool(true), false);
        QStringList kinds;
        for (const QJsonValue& usage : record.value(u"usages").toArray()) {
            const QJsonObject entry = usage.toObject();
            kinds.append(entry.value(u"type").toString());
            if (entry.value(u"type").toString() == QStringView(u"credOTPAuth")) {
                QCOMPARE(entry.value(u"uri").toString(QStringLiteral("absent")), QString());
            }
            if (entry.value(u"type").toString() == QStringView(u"credPasskey")) {
                QCOMPARE(entry.value(u"privateKey").toString(QStringLiteral("absent")), QString());
            }
        }
        QCOMPARE(kinds, (QStringList { "credWeb", "credOTPAuth", "credPasskey" }));
        for (const QJsonValue& meta : record.value(u"meta").toArray()) {
            QVERIFY(meta.toObject().value(u"type").toString() != QStringView(u"credentialHistory"));
        }
    }

    void listMarksEveryRecordWhenMfaIsOn()
    {
        m_defaults->setValue(SettingsKeys::mfaEnabled, true);
        for (const QJsonValue& record : runJson(BrowserCommand::listVaultObjects, {}).value(u"credentials").toArray()) {
            QCOMPARE(record.toObject().value(u"isChimeMFAEnabled").toBool(), true);
        }
    }

    void listRefusesMalformedKeys()
    {
        QCOMPARE(run(BrowserCommand::listVaultObjects, R"({"domains":"example.de"})"), QByteArray("decoding error"));
        QCOMPARE(run(BrowserCommand::listVaultObjects, R"({"rpId":7})"), QByteArray("decoding error"));
    }

    void usernamesAreCountedAcrossAccounts()
    {
        // "Alice" on three items of the first account, "bob" on one in each: Alice first; "alice" apart.
        const QJsonArray names = runJson(BrowserCommand::listSuggestedUsernames, {}).value(u"usernames").toArray();
        QCOMPARE(names.at(0).toString(), QStringLiteral("Alice"));
        QCOMPARE(names.at(1).toString(), QStringLiteral("bob"));
        QVERIFY(names.contains(QStringLiteral("alice")));
        QCOMPARE(names.size(), 5);
        // Any body at all, even no JSON, gives the same answer, locked or not.
        m_first->invalidateAuthenticationState();
        QCOMPARE(QJsonDocument::fromJson(run(BrowserCommand::listSuggestedUsernames, "not json"))
                     .object()
                     .value(u"usernames")
                     .toArray(),
            names);
    }

    void getFindsTheItem_data()
    {
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<QByteArray>("outcome");
        QTest::newRow("active account when no userId")
            << QJsonObject { { "credId", commandItemId(4).uuidString() } } << QByteArray("ok 1");
        QTest::newRow("a signed-in other account's id: its vault")
            << QJsonObject { { "credId", commandItemId(11).uuidString() }, { "userId", commandUserId(2).uuidString() } }
            << QByteArray("ok 2");
        QTest::newRow("another account's item without userId")
            << QJsonObject { { "credId", commandItemId(11).uuidString() } } << QByteArray("status -64");
        QTest::newRow("unknown account") << QJsonObject { { "credId", commandItemId(4).uuidString() },
            { "userId", commandUserId(9).uuidString() } }
                                         << QByteArray("status -21");
        QTest::newRow("credId not a UUID") << QJsonObject { { "credId", "item-4" } } << QByteArray("decoding error");
    }

    void getFindsTheItem()
    {
        QFETCH(QJsonObject, request);
        QFETCH(QByteArray, outcome);
        // Item 4 has no two-factor flag: an unlocked account answers at once.
        const QByteArray reply = run(BrowserCommand::getVaultObject, commandPayload(request));
        if (!outcome.startsWith("ok")) {
            QCOMPARE(reply, outcome);
            return;
        }
        const QJsonObject credential = QJsonDocument::fromJson(reply).object().value(u"credential").toObject();
        QCOMPARE(credential.value(u"userId").toString(), commandUserId(outcome.back() - '0').uuidString());
        QVERIFY(!credential.contains(u"isChimeMFAEnabled"));
    }

    void getHandsOutSecretsButNoPrivateKey()
    {
        const QJsonObject credential
            = runJson(BrowserCommand::getVaultObject, QJsonObject { { "credId", commandItemId(4).uuidString() } })
                  .value(u"credential")
                  .toObject();
        QCOMPARE(credential.value(u"password").toString(), QStringLiteral("pw"));
        QStringList kinds;
        for (const QJsonValue& usage : credential.value(u"usages").toArray()) {
            const QJsonObject entry = usage.toObject();
            kinds.append(entry.value(u"type").toString());
            if (entry.value(u"type").toString() == QStringView(u"credOTPAuth")) {
                QVERIFY(entry.value(u"uri").toString().contains(u"secret="));
            }
            if (entry.value(u"type").toString() == QStringView(u"credPasskey")) {
                QCOMPARE(entry.value(u"privateKey").toString(QStringLiteral("absent")), QString());
            }
        }
        QCOMPARE(kinds, (QStringList { "credWeb", "credOTPAuth", "credPasskey" }));
        bool history = false;
        for (const QJsonValue& meta : credential.value(u"meta").toArray()) {
            history = history || meta.toObject().value(u"type").toString() == QStringView(u"credentialHistory");
        }
        QVERIFY(history);
    }

    void getWithoutLoadedVaultIsInvalid()
    {
        m_accounts->managers.at(0)->store.reset();
        QCOMPARE(run(BrowserCommand::getVaultObject, commandPayload({ { "credId", commandItemId(4).uuidString() } })),
            QByteArray("status -64"));
    }

    void authUserOfUnknownAccountOpensNothing()
    {
        int windows = 0;
        const ObservationToken token = m_center->observe(AppNotifications::openAuthenticationWindow.toString(), this,
            [&windows](const Notification&) { ++windows; });
        QCOMPARE(run(BrowserCommand::authUser, commandPayload({ { "userId", commandUserId(9).uuidString() } })),
            QByteArray("status -21"));
        QCOMPARE(QJsonDocument::fromJson(
                     run(BrowserCommand::authUser, commandPayload({ { "userId", commandUserId(2).uuidString() } })))
                     .object()
                     .value(u"userId")
                     .toString(),
            commandUserId(2).uuidString());
        QVERIFY(test::settled(*m_center));
        QCOMPARE(windows, 0);
    }

    void usedRecordsEachUseAndReports()
    {
        const QJsonObject request { { "credId", commandItemId(1).uuidString() },
            { "userId", commandUserId(1).uuidString() }, { "url", "https://shop.example.de/login" },
            { "browser", "Chrome" } };
        // A locked account records the use too.
        m_first->invalidateAuthenticationState();
        const auto& manager = m_accounts->managers.at(0);
        const std::shared_ptr<VaultObject> item = manager->store->vaultObject(commandItemId(1));
        for (int use = 1; use <= 2; ++use) {
            QCOMPARE(run(BrowserCommand::vaultObjectUsed, commandPayload(request)), QByteArray("no reply"));
            QCOMPARE(manager->saved.size(), use);
            // A copy went to the vault; the shown item takes it once the vault accepted it.
            QVERIFY(manager->saved.last() != item);
            QCOMPARE(item->usageCount(), use - 1);
            manager->store->addVaultObjects({ manager->saved.last() });
        }
        QCOMPARE(item->usageCount(), 2);
        QJsonArray histories;
        for (const VaultMeta& meta : item->meta()) {
            if (meta.type() == VaultMeta::MetaType::usageHistory) {
                histories = meta.rawDictionary().value(u"data").toArray();
            }
        }
        QCOMPARE(histories.size(), 2);
        // Each use names the account of the request, the browser and page the extension reported, and
        // when the command ran.
        for (const QJsonValue& entry : std::as_const(histories)) {
            const UsageHistoryItem use(entry.toObject());
            QCOMPARE(use.usedBy(), std::optional(commandUserId(1)));
            QCOMPARE(use.timestamp(), std::optional(m_clock->now()));
            const UsageHistoryApplication application(entry.toObject().value(u"application").toObject());
            QCOMPARE(application.type(), UsageHistoryApplication::Kind::browser);
            QCOMPARE(application.name(), QStringLiteral("Chrome"));
            QCOMPARE(application.url(), std::optional<QString>(QStringLiteral("https://shop.example.de/login")));
        }
        const auto events = m_service->requestsTo(QStringLiteral("/api/log-event"));
        QCOMPARE(events.size(), 2);
        for (const auto& event : events) {
            QVERIFY(event.body.contains("website_login"));
            QVERIFY(event.body.contains("\"website_url\":\"https://shop.example.de/login\""));
        }
    }

    // Handing out an item waits for what its account and the item need: the vault password while the
    // account is locked, the PIN for a PIN-protected item even in an unlocked account. Nothing is sent
    // before the answer.
    void getAsksFirst_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("pinProtected");
        QTest::addColumn<QString>("window");
        QTest::newRow("locked account: the password window")
            << true << false << QString(AppNotifications::openAuthenticationWindow.toString());
        QTest::newRow("PIN-protected item: the PIN window")
            << false << true << QString(AppNotifications::openConfirmPINWindow.toString());
    }

    void getAsksFirst()
    {
        QFETCH(bool, locked);
        QFETCH(bool, pinProtected);
        QFETCH(QString, window);
        QStringList windows;
        std::vector<ObservationToken> tokens;
        for (QStringView name :
            { AppNotifications::openAuthenticationWindow, AppNotifications::openConfirmPINWindow }) {
            tokens.push_back(m_center->observe(name.toString(), this,
                [&windows](const Notification& notification) { windows.append(notification.name); }));
        }
        int itemNumber = 4;
        if (pinProtected) {
            itemNumber = 7;
            QJsonObject payload = withMeta(webItem(QStringLiteral("pinned"), QStringLiteral("https://pin.example.org")),
                QJsonObject { { QStringLiteral("type"), QStringLiteral("2fa") },
                    { QStringLiteral("data"), QJsonObject { { QStringLiteral("enabled"), true } } } });
            payload.insert(QStringLiteral("type"), QStringLiteral("credBase"));
            payload.insert(QStringLiteral("credId"), commandItemId(itemNumber).uuidString());
            m_accounts->managers.at(0)->store->addVaultObjects(
                { std::make_shared<VaultObject>(m_first->id(), commandItemId(itemNumber), QList<VaultUser> {},
                    DecryptedVaultRawObject(payload), makeAESKey<AESKey>()) });
            m_first->setTwoFactorPINStatus(User::TwoFactorPINStatus::set);
        }
        if (locked) {
            m_first->invalidateAuthenticationState();
        }
        const std::unique_ptr<WebSocketRequestHandler> handler
            = m_router->makeHandler(BrowserCommand::getVaultObject, QStringLiteral("chrome"));
        auto pending = std::make_shared<PendingCommand>();
        runCommand(handler->handle(commandPayload({ { "credId", commandItemId(itemNumber).uuidString() } })), pending);
        QTRY_COMPARE(windows, QStringList { window });
        QVERIFY(test::settled(*m_center));
        QVERIFY(!pending->done);

        if (locked) {
            m_first->passwordConfirmed();
            m_center->post(BridgeAuthorisationKeys::notificationUserWindowDidDismiss.toString(), m_first.get());
        } else {
            m_center->post(AppNotifications::pinConfirmed.toString(), new BoolBox(true, m_center.get()),
                { { AppNotifications::pinConfirmedUserId.toString(), m_first->id().uuidString() } });
        }
        QTRY_VERIFY(pending->done);
        QVERIFY(!pending->status && !pending->other);
        QVERIFY(pending->reply);
        const QJsonObject credential
            = QJsonDocument::fromJson(*pending->reply).object().value(u"credential").toObject();
        QCOMPARE(credential.value(u"password").toString(), QStringLiteral("pw"));
        QCOMPARE(windows, QStringList { window });
    }

    void usedRefusesAnItemOfAnotherAccount()
    {
        const QJsonObject request { { "credId", commandItemId(11).uuidString() },
            { "userId", commandUserId(1).uuidString() }, { "url", "https://www.example.de" }, { "browser", "Chrome" } };
        QCOMPARE(run(BrowserCommand::vaultObjectUsed, commandPayload(request)), QByteArray("status -64"));
        QCOMPARE(run(BrowserCommand::vaultObjectUsed, R"({"credId":"x"})"), QByteArray("decoding error"));
    }

    void openAppParsesPages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("url");
        const QString user = commandUserId(2).uuidString();
        const QString item = commandItemId(11).uuidString();
        QTest::newRow("add-password keeps the URL as sent") << "add-password/" + user + "/https://Example.com/Sign?Up=1"
                                                            << "add"
                                                            << "https://Example.com/Sign?Up=1";
        QTest::newRow("upper-case account id") << "add-password/" + user.toUpper() + "/https://a.org"
                                               << "add"
                                               << "https://a.org";
        QTest::newRow("text before the path") << "/add-password/" + user + "/x"
                                              << "add"
                                              << "x";
        QTest::newRow("non-UUID after add-password: app only, no password rule")
            << "add-password/abc-123/password/" + user + "/" + item << "app"
            << "";
        QTest::newRow("add-password without a second slash") << "add-password/" + user << "app"
                                                             << "";
        QTest::newRow("password") << "password/" + user + "/" + item << "password"
                                  << "";
        QTest::newRow("password with a malformed item") << "password/" + user + "/abc"
                                                        << "app"
                                                        << "";
        QTest::newRow("empty") << ""
                               << "app"
                               << "";
    }

    void openAppParsesPages()
    {
        QFETCH(QString, page);
        QFETCH(QString, kind);
        QFETCH(QString, url);
        const OpenAppHandler::Command command = OpenAppHandler::parse(page);
        if (kind == u"add") {
            QVERIFY(std::holds_alternative<OpenAppHandler::AddPassword>(command));
            QCOMPARE(std::get<OpenAppHandler::AddPassword>(command).url, url);
            QCOMPARE(std::get<OpenAppHandler::AddPassword>(command).userId, commandUserId(2));
        } else if (kind == u"password") {
            QVERIFY(std::holds_alternative<OpenAppHandler::Password>(command));
            QCOMPARE(std::get<OpenAppHandler::Password>(command).credId, commandItemId(11));
        } else {
            QVERIFY(std::holds_alternative<OpenAppHandler::App>(command));
        }
    }

    void openAppSwitchesThenSelects()
    {
        QStringList seen;
        const ObservationToken selected = m_center->observe(
            AppNotifications::selectPassword.toString(), this, [&](const Notification& notification) {
                const auto* notice = qobject_cast<const VaultObjectIdBox*>(notification.object.data());
                seen.append(QStringLiteral("select ") + (notice ? notice->id().rawValue().uuidString() : QString())
                    + QStringLiteral(" active ") + m_accounts->store->activeUser()->id().uuidString());
            });
        const ObservationToken added
            = m_center->observe(AppNotifications::addPassword.toString(), this, [&](const Notification& notification) {
                  seen.append(QStringLiteral("add ") + notification.userInfo.value(QStringLiteral("url")).toString());
              });
        const QString page = "password/" + commandUserId(2).uuidString() + "/" + commandItemId(11).uuidString();
        QCOMPARE(run(BrowserCommand::openApp, commandPayload({ { "page", page } })), QByteArray("no reply"));
        QCOMPARE(m_accounts->store->activeUser()->id(), commandUserId(2));
        QTRY_COMPARE(seen,
            QStringList { "select " + commandItemId(11).uuidString() + " active " + commandUserId(2).uuidString() });
        QCOMPARE(m_activations, 1);

        // An account nobody signed in with: only activation, the active account stays.
        seen.clear();
        QCOMPARE(run(BrowserCommand::openApp,
                     commandPayload(QJsonObject {
                         { "page", QString("add-password/" + commandUserId(9).uuidString() + "/https://a.org") } })),
            QByteArray("no reply"));
        QCOMPARE(m_accounts->store->activeUser()->id(), commandUserId(2));
        QCOMPARE(m_activations, 2);
        // What the handler posts comes two queued hops after it returned.
        QVERIFY(test::settled(*m_center));
        QVERIFY(seen.isEmpty());

        QCOMPARE(run(BrowserCommand::openApp,
                     commandPayload(QJsonObject {
                         { "page", QString("add-password/" + commandUserId(2).uuidString() + "/https://A.org/X") } })),
            QByteArray("no reply"));
        QTRY_COMPARE(seen, QStringList { "add https://A.org/X" });
        QCOMPARE(run(BrowserCommand::openApp, R"({"pages":"x"})"), QByteArray("decoding error"));
        QCOMPARE(m_activations, 3);
    }
};

QTEST_GUILESS_MAIN(TestBridgeCommands)
#include "TestBridgeCommands.moc"
