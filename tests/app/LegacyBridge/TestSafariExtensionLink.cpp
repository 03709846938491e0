#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QTcpServer>
#include <QTest>

#include "app/BridgeProtocol/NonceSender.h"
#include "app/BridgeServers/LegacyWebSocketManager.h"
#include "app/BridgeServers/PeerVerification.h"
#include "app/BridgeServers/PortVerifierProtocol.h"
#include "app/BridgeServers/SafariVerifier.h"
#include "app/BridgeServers/WebSocketServer.h"
#include "app/LegacyBridge/LegacyCommandRouter.h"
#include "app/LegacyBridge/LegacyWebSocketHandler.h"
#include "app/Proximity/KeyboardEmulator.h"
#include "app/Proximity/TypeInWindowHandler.h"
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
#include "safari-extension/Models/QMAPI.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMExtensionManager.h"
#include "safari-extension/Models/QMStorage.h"
#include "safari-extension/Models/QMTabInterface.h"
#include "safari-extension/Models/QMTabManager.h"
#include "safari-extension/Models/Websocket/QMWebsocketWrapper.h"
#include "tests/app/BridgeProtocol/BridgeCommandFixture.h"
#include "tests/support/FakeKeyService.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ScriptedKey.h"

using namespace quillmar;
using namespace quillmar::test;
using safari::QMWebsocketWrapper;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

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
        auto older
            = std::make_unique<WebSocketServer>(freePort(), std::make_unique<platform::QtLocalWebSocketServer>(300),
                std::make_shared<SafariVerifier>(QStringLiteral("ABCDE12345"), QStringLiteral("/nonexistent")), peers,
                factory, Clock::system());
        auto safari = std::make_unique<WebSocketServer>(m_port, std::make_unique<platform::QtLocalWebSocketServer>(300),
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
        user->addKey(ScriptedKey::make(QStringLiteral("Desk"), user->id(), QStringLiteral("AA:BB:CC:DD:EE:01")));
        m_center = std::make_unique<NotificationCenter>();
        m_standard = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("standard"));
        m_keyboard = std::make_shared<platform::MemoryKeyboard>();
        m_keyboard->focus = platform::DesktopAutomation::FocusOwner { ::getpid(), ::getuid(), thisProgram() };
        m_port = freePort();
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
        QStringList keys;
        for (const platform::MemoryKeyboard::Press& press : std::as_const(m_keyboard->presses)) {
            keys.append(QString(QChar(char16_t(press.keysym))));
        }
        QCOMPARE(keys.join(QString()), typed ? QStringLiteral("shopper") : QString());
        // Typed, the tab keeps the keyboard; refused, it is given back.
        QCOMPARE(background.emulateLock.contains("T"), typed);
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
