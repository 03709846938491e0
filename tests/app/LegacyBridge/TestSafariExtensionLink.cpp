#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QTest>

#include "app/BridgeProtocol/NonceSender.h"
#include "app/BridgeServers/LegacyWebSocketManager.h"
#include "app/BridgeServers/PeerVerification.h"
#include "app/BridgeServers/BridgeNotifications.h"
#include "app/BridgeServers/PortVerifierProtocol.h"
#include "app/BridgeServers/SafariVerifier.h"
#include "app/BridgeServers/WebSocketServer.h"
#include "app/LegacyBridge/LegacyCommandRouter.h"
#include "app/LegacyBridge/LegacyWebSocketHandler.h"
#include "app/Proximity/KeyboardEmulator.h"
#include "app/Proximity/TypeInWindowHandler.h"
#include "core/Account/AuthenticationClient.h"
#include "core/Crypto/SecureRandom.h"
#include "core/Foundation/AppNotifications.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/KeyDevices/LocalLockId.h"
#include "platform/Contacts/memory/MemoryContacts.h"
#include "platform/Keyboard/memory/MemoryKeyboard.h"
#include "platform/LocalWebSocket/linux/QtLocalWebSocketServer.h"
#include "platform/PeerProcess/linux/ProcPeerProcessResolver.h"
#include "platform/Safari/memory/MemorySafari.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMAPI.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMExtensionManager.h"
#include "safari-extension/Models/QMMessageAdapter.h"
#include "safari-extension/Models/QMStorage.h"
#include "safari-extension/Models/QMTabInterface.h"
#include "safari-extension/Models/QMTabManager.h"
#include "safari-extension/Models/Websocket/QMWebsocketWrapper.h"
#include "tests/app/BridgeProtocol/BridgeCommandFixture.h"
#include "tests/support/FakeKeyService.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/FreePort.h"
#include "tests/support/ScriptedKey.h"

using namespace quillmar;
using namespace quillmar::test;
using safari::QMWebsocketWrapper;

namespace {

QString command(const QJsonValue& message)
{
    return message.toObject().value(u"command").toString();
}

// This program, as the application's peer check finds the extension's host.
platform::ExecutableIdentity thisProgram()
{
    struct stat info { };
    const QString path = QCoreApplication::applicationFilePath();
    ::stat(QFile::encodeName(path).constData(), &info);
    return { path, quint64(info.st_dev), quint64(info.st_ino) };
}

// The demo account's vault password, as the web service's login checks it.
const QString AccountPassword = QStringLiteral("Tr33-Lantern-Quiet");

// A tab's page script in the extension's browser: it sends the extension its messages and, as its poll
// does, takes the messages queued for it and answers those that want an answer.
struct Page {
    struct Message {
        QJsonValue message;
        QString messageID;
    };

    safari::QMExtensionManager& manager;
    platform::MemorySafari& safari;
    std::shared_ptr<safari::QMTabHandler> tab;
    std::shared_ptr<platform::SafariPage> page;
    QList<QJsonValue> replies;
    QList<Message> received;

    Page(safari::QMExtensionManager& extension, platform::MemorySafari& browser, const QString& tabId)
        : manager(extension)
        , safari(browser)
        , tab(std::make_shared<safari::QMTabHandler>(tabId, &extension.tabManager()))
        , page(browser.page(browser.pages(browser.addTab(browser.addWindow(), QUrl("https://example.com/")))[0]))
    {
        poll();
    }
    void send(const QString& command, const QJsonObject& data) { sendValue(command, data); }
    void sendValue(const QString& command, const QJsonValue& data)
    {
        manager.background()->handleMessage(QJsonObject { { "command", command }, { "data", data } }, tab,
            [this](const std::optional<QJsonValue>& reply) { replies.append(reply.value_or(QJsonValue())); });
    }
    void poll()
    {
        safari.dispatches.clear();
        manager.tabManager().dispatchQueuedMessages(*page, QJsonObject { { "tabId", tab->tabId() } });
        for (const platform::MemorySafari::Dispatch& dispatch : std::as_const(safari.dispatches)) {
            const QJsonObject envelope = dispatch.userInfo.value_or(QJsonObject());
            received.append({ safari::JSONValue::parse(envelope.value(u"actualMessage").toString()),
                envelope.value(u"messageID").toString() });
        }
        safari.dispatches.clear();
    }
    // Polls until a message of `name` came, within ten seconds; the first such message taken.
    std::optional<Message> await(const QString& name)
    {
        std::optional<Message> found;
        const bool came = QTest::qWaitFor(
            [&] {
                poll();
                for (qsizetype i = 0; i < received.size(); ++i) {
                    if (command(received[i].message) == name) {
                        found = received.takeAt(i);
                        return true;
                    }
                }
                return false;
            },
            10000);
        return came ? found : std::nullopt;
    }
    QStringList commands() const
    {
        QStringList names;
        for (const Message& each : received) {
            names.append(command(each.message));
        }
        return names;
    }
    void answer(const QString& messageID, const QJsonValue& value)
    {
        manager.messageAdapter()->handlePageMessage(
            QJsonObject { { "actualMessage", safari::JSONValue::prettyText(value).value_or(QString()) },
                { "messageID", messageID } });
    }
};

} // namespace

// The extension's link against the application's own server for it, on a free port: the server lets
// only this program in (as the extension's host), and the web service is a fake that confirms the
// nonces the application registered.
class TestSafariExtensionLink : public QObject {
    Q_OBJECT

    struct Application {
        std::unique_ptr<LegacyWebSocketManager> manager;
    };

    struct Extension {
        platform::MemorySafari safari;
        safari::QMExtensionManager manager { safari, Clock::system() };
        platform::MemorySettingsStore defaults { "extension" };
        // The application's group defaults: the user accepted the agreement there.
        platform::MemorySettingsStore groupDefaults { "group" };
        safari::QMStorage storage { defaults };
        safari::QMAPI api;
        QList<QJsonValue> popups;
        QList<std::pair<bool, QStringList>> refreshes;
        QMWebsocketWrapper link;

        Extension(const QString& serviceURL, quint16 port, const QString& version)
            : api(safari::QMAPI::apiAddress(serviceURL))
            , link({ Clock::system(), storage, defaults, api, SecureRandom::shared(),
                  QMWebsocketWrapper::clientSockets(), [this](const QJsonValue& message) { popups.append(message); },
                  version, QString::number(port), 100 })
        {
            manager.background()->refreshContentTrigger = [this](bool reset, const QStringList& urls) {
                refreshes.append({ reset, urls });
            };
            manager.setWebsocketWrapper(&link);
            link.setup(manager.background());
            groupDefaults.setRawValue("licenseAgreement", true);
            manager.licenseAgreement().setGroupDefaults(&groupDefaults);
        }
        ~Extension() { manager.setWebsocketWrapper(nullptr); }
        QStringList popupCommands() const
        {
            QStringList commands;
            for (const QJsonValue& popup : popups) {
                commands.append(command(popup) + u' ' + popup["data"].toVariant().toString());
            }
            return commands;
        }
    };

    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<FakeKeyService> m_keyService;
    QSet<QString> m_registered;
    std::unique_ptr<BridgeAccounts> m_accounts;
    std::unique_ptr<NotificationCenter> m_center;
    std::shared_ptr<AppSettings> m_settings;
    std::shared_ptr<platform::MemorySettingsStore> m_standard;
    // The session's keyboard, the application's typing recorder: the focus is this program's window.
    std::shared_ptr<platform::MemoryKeyboard> m_keyboard;
    std::unique_ptr<LegacyWebSocketManager> m_manager;
    quint16 m_port = 0;

    void startApplication()
    {
        m_manager.reset();
        auto defaults = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("app"));
        m_settings = std::make_shared<AppSettings>(defaults, defaults);
        LegacyCommandRouter::Services services;
        services.userStore = m_accounts->store;
        services.settings = m_settings;
        services.vaultObjectCache = m_accounts->cache;
        services.nonceSender = std::make_shared<NonceSender>(m_service->makeClient());
        services.authentication = std::make_shared<AuthenticationClient>(m_service->makeClient());
        services.networkClient = m_service->makeClient();
        services.localLockId = std::make_shared<LocalLockId>(std::make_shared<platform::MemoryKeychain>());
        services.contacts = std::make_shared<platform::MemoryContacts>();
        services.notifications = m_center.get();
        auto emulator = std::make_shared<KeyboardEmulator>(m_keyboard, m_keyboard, m_keyboard, m_keyboard);
        services.typeInWindow = [emulator, standard = m_standard](const LegacyCommandRouter::Connection& connection) {
            return std::make_unique<TypeInWindowHandler>(
                emulator, connection.browser, connection.program, standard, Clock::system());
        };
        auto router = std::make_shared<LegacyCommandRouter>(services);
        auto store = m_accounts->store;
        auto factory
            = [store, router](const QString& browser, quint16 port, const platform::ExecutableIdentity& program) {
                  return std::make_shared<LegacyWebSocketHandler>(browser, port, program, store, router);
              };
        auto peers = std::make_shared<PeerVerification>(std::make_shared<platform::ProcPeerProcessResolver>());
        auto older = std::make_unique<WebSocketServer>(test::freeLocalPort(),
            std::make_unique<platform::QtLocalWebSocketServer>(),
            std::make_shared<SafariVerifier>(QStringLiteral("ABCDE12345"), QStringLiteral("/nonexistent")), peers,
            factory, Clock::system());
        auto safari = std::make_unique<WebSocketServer>(m_port, std::make_unique<platform::QtLocalWebSocketServer>(),
            std::make_shared<SafariVerifier>(QStringLiteral("ABCDE12345"), QCoreApplication::applicationFilePath()),
            peers, factory, Clock::system());
        m_manager = std::make_unique<LegacyWebSocketManager>(
            std::move(older), std::move(safari), m_accounts->store, m_settings, *m_center);
        QVERIFY(m_manager->safariServer().isListening());
    }

    std::unique_ptr<Extension> extension(const QString& version = QStringLiteral("3.12.13"))
    {
        return std::make_unique<Extension>(m_service->baseUrl(), m_port, version);
    }

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<FakeWebService>();
        m_registered.clear();
        m_service->on("POST", QStringLiteral("/api/send-nonce"), [this](const FakeWebService::Request& request) {
            m_registered.insert(request.json().value("nonce").toString());
            return FakeWebService::Response::envelope(0);
        });
        m_service->on("POST", QStringLiteral("/api/check-nonce"), [this](const FakeWebService::Request& request) {
            return FakeWebService::Response::envelope(
                m_registered.contains(request.json().value("nonce").toString()) ? 0 : -83);
        });
        m_accounts = std::make_unique<BridgeAccounts>();
        std::shared_ptr<User> user = m_accounts->addUser(1);
        // The web service's login knows the account's vault password.
        const QJsonObject login { { "email", user->email() }, { "name", user->name() },
            { "login_id", QUuid::createUuid().toString(QUuid::WithoutBraces) },
            { "user_id", user->id().uuidString() } };
        m_service->on("POST", QStringLiteral("/api/login"), [login](const FakeWebService::Request& request) {
            return request.json().value("password").toString() == AccountPassword
                ? FakeWebService::Response::envelope(0, login)
                : FakeWebService::Response::envelope(-22);
        });
        user->addKey(ScriptedKey::make(QStringLiteral("Desk"), user->id(), QStringLiteral("AA:BB:CC:DD:EE:01")));
        m_center = std::make_unique<NotificationCenter>();
        m_standard = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("standard"));
        m_keyboard = std::make_shared<platform::MemoryKeyboard>();
        m_keyboard->focus = platform::DesktopAutomation::FocusOwner { ::getpid(), ::getuid(), thisProgram() };
        m_port = test::freeLocalPort();
        startApplication();
    }

    void cleanup()
    {
        m_manager.reset();
        m_center.reset();
        m_keyService.reset();
    }

    void handshakeAndKeyData()
    {
        const auto ext = extension();
        QTRY_VERIFY_WITH_TIMEOUT(ext->link.authenticated(), 10000);
        QTRY_VERIFY(ext->link.pairedQuillmarsData().size() == 1);
        QTRY_COMPARE(ext->popupCommands().last().section(u' ', 0, 0), "display-paired-quillmars-data");
        const QStringList shown = ext->popupCommands();
        QCOMPARE(shown.mid(0, 3),
            (QStringList { "ws-initializing Connecting, Please Wait...", "ws-initializing Authenticating...",
                "ws-initializing Waiting for Data..." }));
        QCOMPARE(m_registered.size(), 1);
        QCOMPARE(ext->link.pairedQuillmarsData()[0].toObject()["name"], "Desk");
        QCOMPARE(ext->link.accountsJSON().size(), 1);
        // The options arrive whole, keyed by the account as the application writes them.
        QTRY_VERIFY(ext->storage.options()["twoFactorAuth"].toObject().contains(
            m_accounts->store->users()[0]->id().uuidString()));
        QCOMPARE(ext->storage.options().toObject().size(), 18);
        QVERIFY(!ext->refreshes.isEmpty());
        QCOMPARE(ext->refreshes[0], std::make_pair(true, QStringList {}));

        // The application goes away: the link says so and tries again, and proves the next one anew.
        ext->popups.clear();
        m_manager.reset();
        QTRY_VERIFY(!ext->link.authenticated());
        QCOMPARE(ext->popupCommands().value(0), "ws-error ");
        QCOMPARE(command(ext->popups.value(1)), "ws-initializing");
        startApplication();
        QTRY_VERIFY_WITH_TIMEOUT(ext->link.authenticated(), 10000);
        QCOMPARE(m_registered.size(), 2);
        QTRY_COMPARE(ext->link.pairedQuillmarsData().size(), 1);
    }

    void fill()
    {
        m_accounts->load(m_accounts->store->users().first(),
            { { 1, webItem(QStringLiteral("ann"), QStringLiteral("https://shop.example.com/login")) },
                { 2, webItem(QStringLiteral("zed"), QStringLiteral("https://other.example.org/")) } });
        const auto ext = extension();
        QTRY_VERIFY_WITH_TIMEOUT(ext->link.authenticated(), 10000);
        auto tab = std::make_shared<safari::QMTabHandler>(QStringLiteral("T"), &ext->manager.tabManager());
        const auto lookUp = [&] {
            std::optional<QJsonValue> reply;
            const QJsonArray entries { QJsonObject {
                { "type", "credWeb" }, { "url", "https://shop.example.com/login" } } };
            ext->manager.background()->handleMessage(
                QJsonObject { { "command", "get-vault-object" }, { "data", entries } }, tab,
                [&reply](const std::optional<QJsonValue>& value) { reply = value.value_or(QJsonValue()); });
            return QTest::qWaitFor([&] { return reply.has_value(); }, 10000)
                ? reply->toObject().value(u"credentials").toArray()
                : QJsonArray { "no answer" };
        };

        // The account's key is away: the application withholds the credentials, password or not.
        m_accounts->store->users().first()->passwordConfirmed();
        QCOMPARE(lookUp(), QJsonArray {});

        // With the key in range, the shop's item, with the counts and standing the page sorts and shows by.
        std::dynamic_pointer_cast<ScriptedKey>(m_accounts->store->allKeys().first())->setAuthenticated(true);
        const QJsonArray credentials = lookUp();
        QCOMPARE(credentials.size(), 1);
        const QJsonObject item = credentials[0].toObject();
        QCOMPARE(item.value(u"username"), "ann");
        QCOMPARE(item.value(u"usageCount"), 0);
        QVERIFY(item.value(u"our").isObject());
    }

    void typing_data()
    {
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("typed");
        QTest::newRow("typed") << false << true;
        // The application refuses with an error reply: the page hears false and gives the focus back.
        QTest::newRow("emulation switched off") << true << false;
    }
    void typing()
    {
        QFETCH(bool, disabled);
        QFETCH(bool, typed);
        m_standard->setValue(SettingsKeys::disableKeyboardEmulate, disabled);
        const auto ext = extension();
        QTRY_VERIFY_WITH_TIMEOUT(ext->link.authenticated(), 10000);
        const QString tabHandle = ext->safari.addTab(ext->safari.addWindow(), QUrl("https://shop.example.com/login"));
        const std::shared_ptr<platform::SafariPage> page = ext->safari.page(ext->safari.pages(tabHandle).first());
        safari::QMBackground& background = *ext->manager.background();
        auto tab = std::make_shared<safari::QMTabHandler>(QStringLiteral("T"), &ext->manager.tabManager());

        // The page asked for the keyboard first (start-typing), which holds the tab's lock.
        background.emulateLock.insert(QStringLiteral("T"), true);
        std::optional<QJsonValue> reply;
        background.handleMessage(
            QJsonObject { { "command", "emulate-keyboard" }, { "data", QJsonObject { { "text", "shopper" } } } }, tab,
            [&reply](const std::optional<QJsonValue>& value) { reply = value.value_or(QJsonValue()); });
        // The page's next poll brings its tab to the front; then the text goes to the application.
        background.focusManager.runPendingFocus(page, *tab);
        QTRY_VERIFY_WITH_TIMEOUT(reply.has_value(), 10000);
        QCOMPARE(*reply, QJsonValue(typed));
        QCOMPARE(ext->safari.activations, QStringList { tabHandle });
        QString keys;
        for (const QList<platform::DesktopAutomation::Stroke>& strokes : std::as_const(m_keyboard->typed)) {
            for (const platform::DesktopAutomation::Stroke& stroke : strokes) {
                keys.append(QChar(char16_t(stroke.keysym)));
            }
        }
        QCOMPARE(keys, typed ? QStringLiteral("shopper") : QString());
        // Typed, the tab keeps the keyboard; refused, it is given back.
        QCOMPARE(background.emulateLock.contains("T"), typed);
    }

    // A sign-in over two pages of a site the vault does not know, carried by the extension to the
    // application's offer to save it, and saved as the user answers the offer.
    void saveOverTwoPages()
    {
        const QString login = QStringLiteral("https://garden.example.com/login");
        const QString password = QStringLiteral("https://garden.example.com/password");
        const QString account = QStringLiteral("https://garden.example.com/account");
        const std::shared_ptr<User> user = m_accounts->store->users().first();
        std::dynamic_pointer_cast<ScriptedKey>(m_accounts->store->allKeys().first())->setAuthenticated(true);
        const auto ext = extension();
        QTRY_VERIFY_WITH_TIMEOUT(ext->link.authenticated(), 10000);
        QTRY_COMPARE(ext->link.accountsInRangeJSON().size(), 1);
        safari::QMBackground& background = *ext->manager.background();
        Page page(ext->manager, ext->safari, QStringLiteral("T"));

        // The username page: its form goes, and the page unloads.
        page.send("content-loaded", { { "urlWithPath", login } });
        page.send("cache-next-page-data", { { "username", "ann.lee@example.com" }, { "url", login } });
        page.send("delayed-process-page-after-submit",
            { { "url", login }, { "navigateUrl", login }, { "usernames", QJsonArray { "ann.lee@example.com" } },
                { "formTextContent", "Email address" },
                { "submittedCredential", QJsonObject { { "username", "ann.lee@example.com" } } } });
        page.send("clear-url-locks", { { "urlWithPath", login } });
        // The password page: its start and its form; the two submissions make one record. Its load
        // started a poll for the first submission.
        page.send("content-loaded", { { "urlWithPath", password } });
        const auto pollOf = [&background] {
            const auto record = background.rememberPasswordData.value("T");
            return record ? record->data["sendProcessPageAfterSubmitInterval"].toString() : QString();
        };
        const QString firstPoll = pollOf();
        QVERIFY(background.timerDict.contains(firstPoll));
        page.send("request-content-start", { { "urlWithPath", password } });
        page.send("delayed-process-page-after-submit",
            { { "url", password }, { "password", "Rake-And-Hoe-42" }, { "formTextContent", "Password" } });
        page.send("clear-url-locks", { { "urlWithPath", password } });
        const QJsonValue record = background.rememberPasswordData.value("T")->data;
        QCOMPARE(safari::JSONValue::member(record, "url"), QJsonValue(login));
        QCOMPARE(safari::JSONValue::member(record, "usernames"), QJsonValue(QJsonArray { "ann.lee@example.com" }));
        QCOMPARE(safari::JSONValue::member(record, "formTextContent"), QJsonValue("Email address&Password"));

        // The account page loads, with a frame: one poll, the second, asks them whether the sign-in
        // went through.
        const QString frame = QStringLiteral("https://widgets.example.net/chat");
        page.send("content-loaded", { { "urlWithPath", account } });
        page.send("content-loaded", { { "urlWithPath", frame }, { "inIframe", true } });
        const QString poll = pollOf();
        QVERIFY(poll != firstPoll);
        QVERIFY(!background.timerDict.contains(firstPoll));
        QVERIFY(background.timerDict.contains(poll));
        page.poll();
        page.received.clear();
        const std::optional<Page::Message> asked = page.await("process-page-after-submit");
        QVERIFY(asked);
        QCOMPARE(safari::JSONValue::member(asked->message, "data"),
            QJsonValue(QJsonObject { { "bypassIncorrectPasswordCheck", QJsonValue::Null },
                { "formTextContent", "Email address&Password" }, { "url", login } }));
        // Every page of the tab answers before the application is asked.
        page.send("process-page-after-submit-response", { { "connectedUrl", account } });
        QVERIFY(!background.processRememberPasswordLock.contains("T"));
        QVERIFY(background.timerDict.contains(poll));
        page.send("process-page-after-submit-response", { { "connectedUrl", frame } });
        QVERIFY(background.processRememberPasswordLock.value("T"));

        // The application knows no such item: the page offers to remember it, for the account in range.
        const std::optional<Page::Message> offer = page.await("create-overlay-remember-password");
        QVERIFY(offer);
        QVERIFY(!background.timerDict.contains(poll));
        const QJsonValue shown = safari::JSONValue::member(offer->message, "data");
        QCOMPARE(safari::JSONValue::member(shown, "type"), QJsonValue("remember-password"));
        QCOMPARE(safari::JSONValue::member(shown, "accounts").toObject().keys(), QStringList { user->email() });
        QCOMPARE(safari::JSONValue::member(shown, "userId"), QJsonValue(user->id().uuidString()));
        QCOMPARE(shown["usernames"], QJsonValue(QJsonArray { "ann.lee@example.com" }));
        QCOMPARE(shown["password"], QJsonValue("Rake-And-Hoe-42"));

        // The user saves: the overlay closes and hands the login to the application.
        page.answer(offer->messageID, QJsonObject { { "rememberPasswordNextPage", false } });
        QVERIFY(!background.rememberPasswordData.contains("T"));
        QVERIFY(!background.processPageAfterSubmitLock.contains("T"));
        QVERIFY(page.await("force-process-search-results"));
        // What the overlay saves, it takes from what it was shown.
        page.send("ws-command",
            { { "command", "save-vault-object-p2" },
                { "data",
                    QJsonObject { { "userId", shown["userId"] }, { "url", shown["url"] },
                        { "navigateUrl", shown["navigateUrl"] }, { "username", shown["usernames"][0] },
                        { "password", shown["password"] }, { "enable2fa", false } } } });
        const auto& created = m_accounts->managers.first()->created;
        QTRY_COMPARE_WITH_TIMEOUT(created.size(), 1, 10000);
        QCOMPARE(created[0]->username(), "ann.lee@example.com");
        QCOMPARE(created[0]->password(), "Rake-And-Hoe-42");
        QCOMPARE(created[0]->allCredWebs().value(0).url(), login);
        QCOMPARE(created[0]->allCredWebs().value(0).navigateUrl(), login);

        // The vault announces the new item; the extension starts its pages again.
        ext->refreshes.clear();
        m_center->post(BridgeNotifications::updateVaultObjects, nullptr,
            { { BridgeNotifications::credIdsKey,
                QVariant::fromValue(QList<VaultObjectId> { created[0]->credId() }) } });
        QTRY_COMPARE_WITH_TIMEOUT(ext->refreshes.size(), 1, 10000);
    }

    // The key is away: the page has the user type the vault password; the right one gives the page
    // one lookup with the credentials, a wrong one is shown on the page's overlay.
    void vaultPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("account password") << AccountPassword;
        QTest::newRow("wrong password") << QStringLiteral("not-it");
    }
    void vaultPassword()
    {
        QFETCH(QString, password);
        const std::shared_ptr<User> user = m_accounts->store->users().first();
        m_accounts->load(
            user, { { 1, webItem(QStringLiteral("ann"), QStringLiteral("https://shop.example.com/login")) } });
        const auto ext = extension();
        QTRY_VERIFY_WITH_TIMEOUT(ext->link.authenticated(), 10000);
        Page page(ext->manager, ext->safari, QStringLiteral("T"));
        const auto lookUp = [&page] {
            page.replies.clear();
            page.sendValue("get-vault-object",
                QJsonArray { QJsonObject { { "type", "credWeb" }, { "url", "https://shop.example.com/login" } } });
            return QTest::qWaitFor([&] { return !page.replies.isEmpty(); }, 10000)
                ? page.replies.first()["credentials"].toArray()
                : QJsonArray { "no answer" };
        };
        QCOMPARE(lookUp(), QJsonArray {});

        page.send("auth-vault-password", { { "userId", user->id().uuidString() }, { "password", password } });
        if (password != AccountPassword) {
            const std::optional<Page::Message> shown = page.await("overlay");
            QVERIFY(shown);
            QCOMPARE(safari::JSONValue::member(shown->message, "data"),
                QJsonValue(QJsonObject { { "function", "postMessage" },
                    { "args",
                        QJsonArray { QJsonObject {
                            { "command", "update-ui" }, { "data", QJsonObject { { "status", -22 } } } } } } }));
            QVERIFY(!ext->manager.background()->oneTimeAuth.contains("T"));
            QCOMPARE(lookUp(), QJsonArray {});
            return;
        }
        // Confirmed, the page starts again (after any start the link's coming up gave it) for a lookup
        // that may give the credentials once.
        std::optional<Page::Message> start;
        do {
            start = page.await("connected-can-start");
        } while (start && start->message["data"]["options"]["oneTimeAuth"] != QJsonValue(true));
        QVERIFY(start);
        const QJsonValue data = start->message["data"];
        QCOMPARE(data["resetSecureData"], QJsonValue(true));
        QCOMPARE(data["options"]["oneTimeAuthQueried"], QJsonValue(true));
        QVERIFY(ext->manager.background()->oneTimeAuth.value("T"));
        const QJsonArray credentials = lookUp();
        QCOMPARE(credentials.size(), 1);
        QCOMPARE(credentials[0]["username"], "ann");
        QVERIFY(!ext->manager.background()->oneTimeAuth.contains("T"));
        QCOMPARE(lookUp(), QJsonArray {});
    }

    void noPairedKey()
    {
        m_manager.reset();
        m_accounts = std::make_unique<BridgeAccounts>();
        startApplication();
        const auto ext = extension();
        QTRY_VERIFY_WITH_TIMEOUT(!ext->popups.isEmpty() && command(ext->popups.last()) == "ws-auth-error", 10000);
        QCOMPARE(ext->popups.last()["data"], -41);
        QVERIFY(!ext->link.authenticated());
        QVERIFY(m_service->requestsTo(QStringLiteral("/api/check-nonce")).isEmpty());
    }

    void oldExtension()
    {
        const auto ext = extension(QStringLiteral("3.12.12"));
        QTRY_VERIFY_WITH_TIMEOUT(!ext->popups.isEmpty() && command(ext->popups.last()) == "ws-update", 10000);
        QCOMPARE(ext->popups.last()["data"], (QJsonObject { { "extension", true } }));
        // Then nothing more: no nonce is registered or checked, and no key data is taken.
        const qsizetype shown = ext->popups.size();
        QVERIFY(!QTest::qWaitFor([&] { return ext->popups.size() > shown || !m_registered.isEmpty(); }, 500));
        QVERIFY(m_service->requestsTo(QStringLiteral("/api/check-nonce")).isEmpty());
        QVERIFY(ext->link.pairedQuillmarsData().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSafariExtensionLink)
#include "TestSafariExtensionLink.moc"
