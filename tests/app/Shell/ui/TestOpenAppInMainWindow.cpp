#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "app/BridgeProtocol/BridgeCommandRouter.h"
#include "app/Composition/MainWindowServices.h"
#include "app/Composition/ShellServices.h"
#include "app/Composition/ServiceKeys.h"
#include "app/MainWindow/ui/ItemDetailPane.h"
#include "app/MainWindow/ui/MainBranchView.h"
#include "app/MainWindow/ui/MainSplitView.h"
#include "app/MainWindow/ui/PasswordListColumn.h"
#include "app/Shell/AppManager.h"
#include "app/Shell/CheckForUpdatesViewModel.h"
#include "app/Shell/QuillmarApp.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/Windows/ui/MainWindow.h"
#include "app/Shell/Windows/ui/MainWindowScene.h"
#include "app/Shell/ui/WindowRegistry.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/AppNotifications.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/Pasteboard.h"
#include "core/Foundation/UserIdBox.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SettledCenter.h"
#include "tests/support/ShellComposition.h"
#include "tests/support/SignedInVault.h"

using namespace quillmar;

namespace {

const UserId OpenAppAnn = *UserId::fromString(u"3d1e5a70-8b2c-4d9e-a0f1-22b3c4d5e6f7");
const UserId OpenAppBob = *UserId::fromString(u"4e2f6b81-9c3d-4eaf-b102-33c4d5e6f708");

QJsonObject openAppLogin(const QString& username, const QString& site)
{
    return QJsonObject { { "type", "credBase" }, { "username", username }, { "password", "pw" },
        { "usages", QJsonArray { QJsonObject { { "type", "credWeb" }, { "url", site } } } } };
}

} // namespace

// "open-app" from a browser extension against the application's main window as the program composes
// it: two accounts signed in on the fake web service with their vaults, the window's gated password
// branch for the active one, and the command handler the bridge runs for the request.
class TestOpenAppInMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignedInVault> m_vault;
    std::unique_ptr<test::ShellComposition> m_shell;
    platform::MemoryClipboard m_clipboard;
    test::ManualClock m_clock;
    std::unique_ptr<Pasteboard> m_pasteboard;
    std::unique_ptr<BridgeCommandRouter> m_router;
    QPointer<MainWindow> m_window;
    std::shared_ptr<User> m_ann;
    std::shared_ptr<User> m_bob;
    VaultObjectId m_annItem;
    VaultObjectId m_bobItem;
    int m_activations = 0;

    UserStore& store() { return m_shell->app->userStore(); }

    // The item detail as the program makes it, on the test's clipboard and clock.
    ItemDetailPane::Services itemDetailServices()
    {
        ItemDetailPane::Services services;
        services.model.settings = m_shell->container->resolve(ServiceKeys::userDefaults);
        services.model.makeBiometric = [] { return nullptr; };
        services.model.eventClient = m_vault->client();
        services.detail.model.settings = services.model.settings;
        services.detail.model.makeBiometric = services.model.makeBiometric;
        services.detail.pasteboard = m_pasteboard.get();
        services.detail.clipboard = &m_clipboard;
        services.detail.clock = &m_clock;
        services.detail.openURL = [](const QUrl&) {};
        return services;
    }

    // The "main" window with the active user's gated password window, built as the program builds it.
    MainWindow* openMain()
    {
        m_shell->windows->setContentBuilder(WindowIds::main,
            MainWindowScene::contentBuilder({ *m_shell->appManager, *m_shell->tracker, *m_shell->app, *m_shell->updates,
                m_shell->urlOpener, *m_shell->windows, NotificationCenter::defaultCenter(), m_clock, m_vault->client(),
                m_shell->container->resolve(ServiceKeys::standardDefaults),
                [this] { return mainPasswordListServices(*m_shell->container); },
                [this] { return passwordGateDependencies(*m_shell->container); },
                [this] { return itemDetailServices(); } }));
        m_window = qobject_cast<MainWindow*>(m_shell->windows->openWindow(u"main"_qs, {}));
        if (m_window && !QTest::qWaitForWindowExposed(m_window)) {
            qWarning("The main window was not exposed");
        }
        return m_window;
    }

    MainBranchView* branch() const
    {
        return m_window ? qobject_cast<MainBranchView*>(m_window->contentView()->branch()) : nullptr;
    }

    MainSplitView* splitView() const
    {
        MainBranchView* shown = branch();
        return shown ? shown->splitView() : nullptr;
    }

    // The window's list has loaded the active user's vault from the service.
    bool listLoaded() const
    {
        MainSplitView* view = splitView();
        return view && view->model()->listHasItems();
    }

    std::optional<VaultObjectId> listSelection() const
    {
        MainSplitView* view = splitView();
        auto* column = view ? qobject_cast<PasswordListColumn*>(view->listContent()) : nullptr;
        return column && column->listView() ? column->listView()->selection() : std::nullopt;
    }

    // The item of the detail pane on screen.
    std::optional<VaultObjectId> detailItem() const
    {
        MainSplitView* view = splitView();
        auto* pane = view ? qobject_cast<ItemDetailPane*>(view->detailContent()) : nullptr;
        return pane && pane->isVisible() && pane->viewModel().vaultObject()
            ? std::optional(pane->viewModel().vaultObject()->credId())
            : std::nullopt;
    }

    // The page names the active account or the other signed-in one.
    static void accountRows()
    {
        QTest::addColumn<bool>("otherAccount");
        QTest::newRow("the active account") << false;
        QTest::newRow("another signed-in account") << true;
    }

    void openApp(const QString& page)
    {
        std::unique_ptr<WebSocketRequestHandler> handler = m_router->makeHandler(BrowserCommand::openApp, u"chrome"_qs);
        QVERIFY(handler);
        const QByteArray data = QJsonDocument(QJsonObject { { "page", page } }).toJson(QJsonDocument::Compact);
        QCOMPARE(test::await(handler->handle(data)), std::nullopt);
    }

private Q_SLOTS:
    void init()
    {
        m_vault = std::make_unique<test::SignedInVault>();
        m_bob = m_vault->signIn(OpenAppBob, u"bob@example.com"_qs, u"Bob"_qs, 2);
        m_ann = m_vault->signIn(OpenAppAnn, u"ann@example.com"_qs, u"Ann"_qs);
        m_vault->vault().addItem(OpenAppAnn, openAppLogin(u"ann"_qs, u"https://alpha.example"_qs));
        m_annItem = m_vault->vault().addItem(OpenAppAnn, openAppLogin(u"ann.b"_qs, u"https://bravo.example"_qs));
        m_bobItem = m_vault->vault().addItem(OpenAppBob, openAppLogin(u"bob"_qs, u"https://charlie.example"_qs));
        m_vault->vault().addItem(OpenAppBob, openAppLogin(u"bob.d"_qs, u"https://delta.example"_qs));

        m_shell = std::make_unique<test::ShellComposition>();
        m_pasteboard = std::make_unique<Pasteboard>(m_clipboard, m_clock);
        m_activations = 0;
        m_router = std::make_unique<BridgeCommandRouter>(BridgeCommandRouter::Services {
            m_shell->container->resolve(ServiceKeys::userStore),
            m_shell->container->resolve(ServiceKeys::appSettings),
            m_shell->container->resolve(ServiceKeys::vaultObjectCache),
            m_vault->client(),
            {},
            [this] { ++m_activations; },
        });

        // Both accounts signed in on this computer with their vaults open; Ann is the active one.
        store().addUser(m_bob);
        store().addUser(m_ann);
        m_bob->passwordConfirmed();
        m_ann->passwordConfirmed();
        QCOMPARE(store().activeUser()->id(), OpenAppAnn);
        QVERIFY(openMain());
        QTRY_VERIFY_WITH_TIMEOUT(listLoaded(), 10000);
    }

    void cleanup()
    {
        m_router.reset();
        if (m_window) {
            delete m_window.data();
        }
        m_shell.reset();
        m_pasteboard.reset();
        m_ann.reset();
        m_bob.reset();
        m_vault.reset();
    }

    // "password/<account>/<item>": the item selected in the list and shown in the detail, in the
    // window of that account; the branch is rebuilt exactly when the account was not the active one.
    void aPasswordPageSelectsTheItemInTheAccountsWindow_data() { accountRows(); }
    void aPasswordPageSelectsTheItemInTheAccountsWindow()
    {
        QFETCH(bool, otherAccount);
        const UserId account = otherAccount ? OpenAppBob : OpenAppAnn;
        const VaultObjectId item = otherAccount ? m_bobItem : m_annItem;
        QPointer<MainBranchView> before = branch();
        QVERIFY(before);
        QSignalSpy switches(&store(), &UserStore::aboutToChange);

        openApp(u"password/"_qs + account.uuidString() + u"/"_qs + item.uuidString());
        QCOMPARE(m_activations, 1);
        QCOMPARE(store().activeUser()->id(), account);
        QTRY_VERIFY_WITH_TIMEOUT(listSelection() == item && detailItem() == item, 10000);
        QCOMPARE(branch()->user()->id(), account);
        QCOMPARE(before.isNull() || before != branch(), otherAccount);
        QCOMPARE(!switches.isEmpty(), otherAccount);
        QCOMPARE(splitView()->model()->selectedObjectId(), std::optional(item));
    }

    // "add-password/<account>/<URL>": "com.quillmar.addPassword" with the URL as sent, and the add
    // sheet in that account's window.
    void anAddPasswordPageOpensTheSheetInTheAccountsWindow_data() { accountRows(); }
    void anAddPasswordPageOpensTheSheetInTheAccountsWindow()
    {
        QFETCH(bool, otherAccount);
        const UserId account = otherAccount ? OpenAppBob : OpenAppAnn;
        const QString url = u"https://Shop.Example/Login?Next=A"_qs;
        QPointer<MainBranchView> before = branch();
        QSignalSpy switches(&store(), &UserStore::aboutToChange);
        QList<QVariantMap> posted;
        const ObservationToken token = NotificationCenter::defaultCenter().observe(
            AppNotifications::addPassword.toString(), this, [&](const Notification& notification) {
                const auto* box = qobject_cast<const UserIdBox*>(notification.object.data());
                QVariantMap seen = notification.userInfo;
                seen.insert(u"account"_qs, box ? box->id().uuidString() : QString());
                posted.append(seen);
            });

        openApp(u"add-password/"_qs + account.uuidString() + u"/"_qs + url);
        QCOMPARE(m_activations, 1);
        QTRY_COMPARE(posted.size(), 1);
        QCOMPARE(posted.constFirst(), (QVariantMap { { u"url"_qs, url }, { u"account"_qs, account.uuidString() } }));
        QTRY_VERIFY_WITH_TIMEOUT(splitView() && splitView()->addPasswordSheet(), 10000);
        QCOMPARE(branch()->user()->id(), account);
        QCOMPARE(before.isNull() || before != branch(), otherAccount);
        QCOMPARE(!switches.isEmpty(), otherAccount);
        QCOMPARE(splitView()->model()->addingPasswordURL(), std::optional(url));
    }

    // Pages that name no account this computer knows, or no well-formed account: the application
    // comes to the front and nothing else happens.
    void otherPagesOnlyActivate_data()
    {
        QTest::addColumn<QString>("page");
        // The rest reads as a password page for Bob: it must not be tried once add-password matched.
        QTest::newRow("add-password with a non-UUID run")
            << u"add-password/3d1e5a70-8b2c/password/4e2f6b81-9c3d-4eaf-b102-33c4d5e6f708/"_qs
                + u"4e2f6b81-9c3d-4eaf-b102-33c4d5e6f708"_qs;
        QTest::newRow("an account nobody signed in with")
            << u"add-password/5f307c92-ad4e-4fb0-8213-44d5e6f70819/https://shop.example"_qs;
        QTest::newRow("no path") << u"settings"_qs;
    }
    void otherPagesOnlyActivate()
    {
        QFETCH(QString, page);
        QPointer<MainBranchView> before = branch();
        int posted = 0;
        std::vector<ObservationToken> tokens;
        for (QStringView name : { AppNotifications::addPassword, AppNotifications::selectPassword }) {
            tokens.push_back(NotificationCenter::defaultCenter().observe(
                name.toString(), this, [&posted](const Notification&) { ++posted; }));
        }

        openApp(page);
        QCOMPARE(m_activations, 1);
        // Every queued step of a switch and of a post (two hops after the handler returned) has run.
        QVERIFY(test::settled(NotificationCenter::defaultCenter()));
        QCOMPARE(posted, 0);
        QCOMPARE(store().activeUser()->id(), OpenAppAnn);
        QCOMPARE(branch(), before.data());
        QVERIFY(!splitView()->addPasswordSheet());
        QCOMPARE(splitView()->model()->selectedObjectId(), std::nullopt);
    }
};

QTEST_MAIN(TestOpenAppInMainWindow)
#include "TestOpenAppInMainWindow.moc"
