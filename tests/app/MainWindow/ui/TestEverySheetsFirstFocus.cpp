#include <algorithm>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPropertyAnimation>
#include <QScopeGuard>
#include <QJsonDocument>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "app/ImportExport/ui/ImportPasswordView.h"
#include "app/KeyAuth/DiscoveredDevice.h"
#include "app/KeysScreens/ui/KeyDetailView.h"
#include "app/KeysScreens/ui/LockDetailView.h"
#include "app/MainWindow/PasswordCommandKeys.h"
#include "app/MainWindow/ui/ContentSheets.h"
#include "app/MainWindow/ui/HomeView.h"
#include "app/MainWindow/ui/MainSplitView.h"
#include "app/MainWindow/ui/MainToolbar.h"
#include "app/Settings/ui/AccountPages.h"
#include "app/Settings/ui/UserView.h"
#include "app/Sharing/GroupShareService.h"
#include "app/Shell/MigrationAssistant.h"
#include "app/Shell/OnboardingType.h"
#include "app/Onboarding/AccountPanePage.h"
#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "app/Onboarding/ui/LoginView.h"
#include "app/Onboarding/ui/OnboardingNavigationView.h"
#include "app/Pairing/ui/PairingKeyView.h"
#include "app/Proximity/ui/KeyStatsView.h"
#include "app/Settings/SettingsViewModel.h"
#include "app/Settings/ui/ExtensionSettingsView.h"
#include "app/Settings/ui/MacSettingsView.h"
#include "app/Settings/ui/SettingsView.h"
#include "app/Settings/DebugSettingsViewModel.h"
#include "app/Settings/ui/DebugSettingsView.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/Windows/ui/MainMenuBar.h"
#include "app/Shell/Windows/ui/MainWindow.h"
#include "app/Shell/ui/WindowRegistry.h"
#include "core/Account/AuthenticationClient.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ui/BannerHost.h"
#include "core/DesignKit/ui/FocusRing.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/DesignKit/ui/TextFit.h"
#include "core/Foundation/Pasteboard.h"
#include "core/PasswordEditing/ui/EditSecureVaultObjectFieldEditingView.h"
#include "core/PasswordGenerator/ui/PasswordGeneratorView.h"
#include "core/PasswordScreens/ui/MemorablePasswordGeneratorView.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/Fob.h"
#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultState.h"
#include "core/Vault/VaultStateBox.h"
#include "core/VaultSessions/VaultStateManagerKeys.h"
#include "tests/app/KeysScreens/KeysScreensFixture.h"
#include "tests/app/MainWindow/ui/VaultSplitWindow.h"
#include "tests/app/Onboarding/ui/OnboardingScene.h"
#include "tests/app/Sharing/ui/SharingFixture.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"
#include "platform/Keyboard/memory/MemoryKeyboard.h"
#include "platform/LoginItem/memory/MemoryLoginItem.h"
#include "platform/Safari/memory/MemorySafariExtensionHost.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "platform/UrlOpener/memory/RecordingUrlOpener.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/ManualClock.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "tests/support/FakeKeyService.h"
#include "tests/support/SilentCentralDelegate.h"
#include "tests/support/SimulatedFob.h"
#include "tests/support/SimulatedPairingPeer.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ShellComposition.h"
#include "tests/support/SignedInVault.h"

using namespace quillmar;

namespace {

const UserId SheetWalkAnn = *UserId::fromString(u"5d0c2b1a-3e4f-4a6b-8c7d-9e0f1a2b3c4d");

QJsonObject sheetWalkLogin()
{
    return QJsonObject { { "type", "credBase" }, { "username", "ann" }, { "password", "pw" },
        { "usages", QJsonArray { QJsonObject { { "type", "credWeb" }, { "url", "https://bank.example.com" } } } } };
}

// A control that takes typed text.
bool takesText(const QWidget* widget)
{
    if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
        return !field->isReadOnly();
    }
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) {
        return !edit->isReadOnly();
    }
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) {
        return !edit->isReadOnly();
    }
    return false;
}

bool leavesTheSheet(const QAbstractButton* button)
{
    const QString text = QString(button->text()).remove(QLatin1Char('&')).trimmed();
    return text == u"Close" || text == u"Cancel";
}

QString sheetWalkDescribe(const QWidget* widget)
{
    if (!widget) {
        return u"nothing"_qs;
    }
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return QStringLiteral("%1 \"%2\" %3")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
            button ? button->text() : widget->accessibleName());
}

} // namespace

// Every sheet of the application, opened the way the application opens it: it starts with the focus
// in its first text field where it has one, never on "Close" or "Cancel", and Return there (or on
// "Close" or "Cancel" themselves) never closes it, so nothing typed is thrown away.
class TestEverySheetsFirstFocus : public QObject {
    Q_OBJECT

public:
    using Opener = std::function<SheetHost*(TestEverySheetsFirstFocus&)>;

private:
    test::ManualClock m_clock;
    std::unique_ptr<test::ShellComposition> m_shell;
    QPointer<MainWindow> m_main;
    std::unique_ptr<test::VaultSplitWindow> m_split;
    std::unique_ptr<test::KeysScreensFixture> m_keys;
    std::unique_ptr<QWidget> m_keyScreen;
    std::unique_ptr<test::OnboardingScene> m_scene;
    std::unique_ptr<test::SharingFixture> m_sharing;
    std::shared_ptr<platform::MemoryBluetoothRadio> m_radio;
    test::SilentCentralDelegate m_scannerDelegate;
    std::unique_ptr<platform::BluetoothCentralManager> m_scanner;
    std::unique_ptr<test::SimulatedPairingPeer> m_peer;
    std::unique_ptr<OnboardingNavigationViewModel> m_navigation;
    std::unique_ptr<QWidget> m_accountWindow;
    platform::MemoryClipboard m_clipboard;
    Pasteboard m_pasteboard { m_clipboard };
    NotificationCenter m_center;
    platform::MemorySettingsStore m_generatorDefaults { u"standard"_qs };
    std::unique_ptr<test::SignedInVault> m_vault;
    QTemporaryDir m_files;

    // The main window as the program builds it, over a signed-in account with an open vault: Ann's,
    // or `user`'s.
    MainWindow* openMain(std::shared_ptr<User> user = nullptr)
    {
        if (!user) {
            user = User::make(u"ann@example.com"_qs, u"Ann"_qs, SheetWalkAnn, {});
        }
        return openMainWindow(std::move(user));
    }

    // The main window; with no `user` signed in it shows the sign-in screens, on `onboarding`.
    MainWindow* openMainWindow(std::shared_ptr<User> user, std::function<OnboardingServices()> onboarding = {})
    {
        m_shell = std::make_unique<test::ShellComposition>();
        m_shell->windows->setContentBuilder(WindowIds::main, [this, onboarding](const QVariant&) -> QWidget* {
            const auto defaults = m_shell->container->resolve(ServiceKeys::standardDefaults);
            ContentView::Environment environment { *m_shell->appManager, *m_shell->tracker,
                [defaults] {
                    MigrationAssistant::Services none;
                    none.standardDefaults = defaults;
                    return std::make_shared<MigrationAssistant>(std::move(none));
                },
                *m_shell->windows, m_clock, NotificationCenter::defaultCenter(), {}, onboarding,
                [](const std::shared_ptr<User>&, QWidget* parent) { return new QWidget(parent); },
                std::make_shared<GroupShareService>(nullptr, nullptr) };
            return new MainWindow(std::move(environment), *m_shell->app, *m_shell->updates, m_shell->urlOpener);
        });
        if (user) {
            m_shell->app->userStore().addUser(user);
            user->passwordConfirmed();
        }
        m_main = qobject_cast<MainWindow*>(m_shell->windows->openWindow(u"main"_qs, {}));
        QApplication::setActiveWindow(m_main);
        return m_main;
    }

    SheetHost* fromFileMenu(
        MenuItem item, SheetHost* (ContentSheets::*sheet)() const, std::shared_ptr<User> user = nullptr)
    {
        MainWindow* window = openMain(std::move(user));
        if (!QTest::qWaitForWindowActive(window)) {
            return nullptr;
        }
        QAction* action = window->menus()->action(item);
        if (!QTest::qWaitFor([action] { return action->isEnabled(); })) {
            return nullptr;
        }
        action->trigger();
        return (window->sheets()->*sheet)();
    }
    SheetHost* importSheet() { return fromFileMenu(MenuItem::importPasswords, &ContentSheets::importSheet); }
    SheetHost* exportSheet() { return fromFileMenu(MenuItem::exportPasswords, &ContentSheets::exportSheet); }

    // "Import..." over Ann's vault as the service keeps it (one login, at bank.example.com), a file
    // holding `content` chosen as a user chooses it, and the sheet on the page the import ends on.
    SheetHost* importedSheet(const QByteArray& content)
    {
        m_vault = std::make_unique<test::SignedInVault>();
        const std::shared_ptr<User> ann = m_vault->signIn(SheetWalkAnn, u"ann@example.com"_qs, u"Ann"_qs);
        m_vault->vault().addItem(SheetWalkAnn, sheetWalkLogin());
        SheetHost* sheet = fromFileMenu(MenuItem::importPasswords, &ContentSheets::importSheet, ann);
        const QString path = m_files.filePath(u"passwords.csv"_qs);
        QFile file(path);
        if (!sheet || !file.open(QIODevice::WriteOnly) || file.write(content) < 0) {
            return nullptr;
        }
        file.close();
        // A click on the sheet brings it in front, and one on "Select file" opens the chooser.
        sheet->activateWindow();
        if (!QTest::qWaitFor([sheet] { return QApplication::activeWindow() == sheet; })) {
            return nullptr;
        }
        QTest::mouseClick(sheet->findChild<QPushButton*>(u"selectFileButton"_qs), Qt::LeftButton);
        QFileDialog* chooser = nullptr;
        if (!QTest::qWaitFor([&] {
                chooser = sheet->findChild<QFileDialog*>(u"openFileDialog"_qs);
                return chooser && QApplication::activeWindow() == chooser;
            })) {
            return nullptr;
        }
        // In the file's folder, its name typed and Return, where the keyboard sends them.
        chooser->setDirectory(m_files.path());
        QTest::keyClicks(QApplication::focusWidget(), u"passwords.csv"_qs);
        QTest::keyClick(
            QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget(),
            Qt::Key_Return);
        const auto& model = *sheet->findChild<ImportPasswordView*>()->viewModel();
        const bool ended = QTest::qWaitFor(
            [&model] {
                return std::holds_alternative<ImportPasswordViewModel::Imported>(model.state())
                    || std::holds_alternative<ImportPasswordViewModel::Error>(model.state());
            },
            30000);
        return ended ? sheet : nullptr;
    }
    static constexpr const char* ImportHeader = "title,url,username,password\n";
    SheetHost* importAllNew() { return importedSheet(QByteArray(ImportHeader) + "Shop,https://shop.example,cy,pw\n"); }
    SheetHost* importSomeSkipped()
    {
        return importedSheet(QByteArray(ImportHeader) + "Shop,https://shop.example,cy,pw\nJunk,,,\n");
    }
    SheetHost* importSomeDuplicated()
    {
        return importedSheet(
            QByteArray(ImportHeader) + "Bank,https://bank.example.com,ann,pw\nShop,https://shop.example,cy,pw\n");
    }
    // A file without the columns a password file has.
    SheetHost* importFailed() { return importedSheet("username,password\na,b\n"); }

    // "Open Request" on the banner of a group share request that arrived for the active account.
    SheetHost* groupShareSheet()
    {
        MainWindow* window = openMain();
        if (!QTest::qWaitForWindowActive(window)) {
            return nullptr;
        }
        const std::shared_ptr<User> ann = m_shell->app->userStore().activeUser();
        VaultState state;
        state.userId = ann->id();
        ann->setGroupShareRequest(state);
        NotificationCenter::defaultCenter().postOwned(
            VaultStateNotifications::groupShareRequestUpdated.toString(), std::make_unique<VaultStateBox>(state));
        QPushButton* open = nullptr;
        if (!QTest::qWaitFor([&] {
                open = window->bannerHost()->findChild<QPushButton*>(u"bannerAction"_qs);
                return open && open->isVisible();
            })) {
            return nullptr;
        }
        QTest::mouseClick(open, Qt::LeftButton);
        return window->contentView()->groupShareSheet();
    }

    // The split view over Ann's vault with one login, shown; its onboarding screens on `onboarding`.
    // The item sheets on `forms`.
    MainSplitView* openSplit(
        std::function<OnboardingServices()> onboarding = {}, const PasswordFormServices& forms = {})
    {
        m_split = std::make_unique<test::VaultSplitWindow>(SheetWalkAnn);
        const VaultObjectId login = m_split->vault->vault().addItem(SheetWalkAnn, sheetWalkLogin());
        MainSplitView* view = m_split->open(QRect(0, 0, 1200, 800), forms, std::move(onboarding));
        if (!QTest::qWaitForWindowActive(m_split->window.get())) {
            return nullptr;
        }
        view->model()->setSelectedObjectId(login);
        return view;
    }

    SheetHost* addPasswordSheet() { return addPasswordSheetOn({}); }
    SheetHost* addPasswordSheetOn(const PasswordFormServices& forms)
    {
        MainSplitView* view = openSplit({}, forms);
        if (!view) {
            return nullptr;
        }
        QWidget* add = view->toolbar()->passwordToolbar()->widgetForAction(view->toolbar()->addAction());
        if (!QTest::qWaitFor([add] { return add->isEnabled(); })) {
            return nullptr;
        }
        QTest::mouseClick(add, Qt::LeftButton);
        return QTest::qWaitFor([view] { return view->addPasswordSheet() != nullptr; }) ? view->addPasswordSheet()
                                                                                       : nullptr;
    }

    // "Customize" on the home screen, which the sidebar's Home shows in the list column.
    SheetHost* customizeHomeSheet()
    {
        MainSplitView* view = openSplit();
        if (!view) {
            return nullptr;
        }
        view->model()->setSidebarSelection(MainPasswordListViewModel::listEntry(SidebarTileKind::home));
        HomeView* home = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (home = view->listContent()->findChild<HomeView*>()) && home->isVisible(); })) {
            return nullptr;
        }
        QTest::mouseClick(home->customizeButton(), Qt::LeftButton);
        return QTest::qWaitFor([home] { return home->customizeSheet() != nullptr; }) ? home->customizeSheet() : nullptr;
    }

    // The selected item's pane, after the command the Edit menu posts for it.
    SheetHost* itemSheet(QStringView command)
    {
        MainSplitView* view = openSplit();
        if (!view || !QTest::qWaitFor([view] { return view->model()->shownObject() != nullptr; })) {
            return nullptr;
        }
        ItemDetailPane* pane = nullptr;
        if (!QTest::qWaitFor([&] { return (pane = view->findChild<ItemDetailPane*>()) && pane->isVisible(); })) {
            return nullptr;
        }
        m_split->vault->notifications().post(command.toString(), view->model()->shownObject().get());
        return QTest::qWaitFor([pane] { return pane->sheet() != nullptr; }) ? pane->sheet() : nullptr;
    }
    SheetHost* editSheet() { return itemSheet(PasswordCommandNotifications::editPassword); }

    // An item's pane with the sharing services the program gives it, after "Share Password...".
    SheetHost* shareSheet()
    {
        m_sharing = std::make_unique<test::SharingFixture>();
        const auto object = m_sharing->loaded(m_sharing->vault().addItem(test::ShareAnn, m_sharing->login(u"ann"_qs)));
        std::unique_ptr<ItemDetailPane> pane = m_sharing->paneOf(object);
        ItemDetailPane* shown = pane.get();
        m_keyScreen = std::move(pane);
        shown->show();
        if (!QTest::qWaitForWindowActive(shown)) {
            return nullptr;
        }
        m_sharing->signedIn().notifications().post(
            PasswordCommandNotifications::sharePassword.toString(), object.get());
        return QTest::qWaitFor([shown] { return shown->sheet() != nullptr; }) ? shown->sheet() : nullptr;
    }

    // A key's or lock's detail screen, shown, with its sheet opened as its buttons open it.
    KeyDetailView* openKey(bool phone = false)
    {
        m_keys = std::make_unique<test::KeysScreensFixture>();
        const std::shared_ptr<Key> key = phone
            ? std::static_pointer_cast<Key>(m_keys->addPhone(u"Pocket"_qs, u"0A:1B:2C:3D:4E:60"_qs))
            : std::static_pointer_cast<Key>(m_keys->addFob(u"Blue"_qs, u"0A:1B:2C:3D:4E:5F"_qs));
        auto* detail = new KeyDetailView(m_keys->user, key, {}, *m_keys->appManager, m_keys->services());
        m_keyScreen.reset(detail);
        detail->show();
        return QTest::qWaitForWindowActive(detail) ? detail : nullptr;
    }
    SheetHost* calibratePhoneSheet()
    {
        KeyDetailView* detail = openKey(true);
        return detail ? (detail->presentCalibration(), detail->calibrateSheet()) : nullptr;
    }
    SheetHost* renameKeySheet()
    {
        KeyDetailView* detail = openKey();
        return detail ? (detail->presentRename(), detail->renameSheet()) : nullptr;
    }
    SheetHost* freezeKeySheet()
    {
        KeyDetailView* detail = openKey();
        return detail ? (detail->presentFreeze(), detail->freezeSheet()) : nullptr;
    }
    SheetHost* deleteKeySheet()
    {
        KeyDetailView* detail = openKey();
        return detail ? (detail->presentDelete(), detail->deleteSheet()) : nullptr;
    }
    SheetHost* deleteLockSheet()
    {
        m_keys = std::make_unique<test::KeysScreensFixture>();
        const auto lock = m_keys->addLock(u"Study"_qs, u"AA:BB:CC:DD:EE:01"_qs);
        auto* detail = new LockDetailView(m_keys->user, lock, {}, *m_keys->appManager, m_keys->services());
        m_keyScreen.reset(detail);
        detail->show();
        if (!QTest::qWaitForWindowActive(detail)) {
            return nullptr;
        }
        detail->presentDelete();
        return detail->deleteSheet();
    }

    // The flows "Add Key..." and "Manage Accounts..." open over the main window.
    SheetHost* onboardingSheet(const OnboardingType& type)
    {
        m_scene = std::make_unique<test::OnboardingScene>();
        test::OnboardingScene* scene = m_scene.get();
        MainSplitView* view = openSplit([scene] { return scene->services(); });
        if (!view) {
            return nullptr;
        }
        m_split->appManager->openOnboarding(type);
        return view->onboardingSheet();
    }
    SheetHost* addKeySheet() { return onboardingSheet(OnboardingType::addKey(u"ann@example.com"_qs)); }
    SheetHost* manageAccountsSheet() { return onboardingSheet(OnboardingType::manageAccounts()); }

    // The onboarding screens in the two places they show: the main window while nobody is signed in
    // (its splash gone), and the sheet "Add Key..." opens over the password window.
    OnboardingNavigationView* signInOnboarding()
    {
        m_scene = std::make_unique<test::OnboardingScene>();
        test::OnboardingScene* scene = m_scene.get();
        MainWindow* window = openMainWindow(nullptr, [scene] { return scene->services(); });
        if (!QTest::qWaitForWindowActive(window) || !window->contentView()->onboarding()) {
            return nullptr;
        }
        window->contentView()->onboarding()->uncoverAtOnce();
        return window->contentView()->onboarding();
    }
    OnboardingNavigationView* addKeyOnboarding()
    {
        SheetHost* sheet = addKeySheet();
        return sheet && QTest::qWaitForWindowActive(sheet) ? sheet->findChild<OnboardingNavigationView*>() : nullptr;
    }

    // Each screen the onboarding pushes, with the data it opens on; the pairing screen for a fob in
    // range that pairs as an additional key, so that no recovery code is asked for over it.
    QList<std::pair<QString, OnboardingNavigationViewModel::Destination>> onboardingDestinations()
    {
        using Destination = OnboardingNavigationViewModel::Destination;
        const LoginResponse login = m_scene->demo->keys().seedAccountWithoutVault();
        const PEM::PublicKey publicKey { u"-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----"_qs };
        const auto device = fobInRange(PairingMode::additional, 731);
        const auto key
            = std::make_shared<Fob>(u"Desk"_qs, login.userId, *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs),
                EncryptionKey(AESKey(QByteArray(16, 'k'))), 0.0, FirmwareVersion(731));
        const QString email = login.email;
        return {
            { u"password"_qs, Destination::Password { email } },
            { u"confirm e-mail"_qs, Destination::ConfirmEmail { email, u"secret-pass"_qs } },
            { u"register"_qs, Destination::RegisterUser { email } },
            { u"choose key type"_qs, Destination::ChooseKeyType { login } },
            { u"add account"_qs, Destination::AddAccount {} },
            { u"download lock app"_qs, Destination::DownloadLockApp { login } },
            { u"confirm recovery code"_qs, Destination::ConfirmRecoveryCode { login, publicKey } },
            { u"pairing with lock"_qs,
                Destination::PairingWithLock { login, LockId(LowercaseUUID(QUuid::createUuid())) } },
            { u"fob instruction"_qs, Destination::FobInstruction { login } },
            { u"searching for a fob"_qs, Destination::KeySearching { login, false } },
            { u"searching for a phone"_qs, Destination::KeySearching { login, true } },
            { u"pairing with fob"_qs, Destination::PairingWithFob { login, device } },
            { u"recovery code with key"_qs,
                Destination::ConfirmRecoveryCodeWithKey { key, login, User::make(login), publicKey, false } },
        };
    }

    // A button of an account's pane that opens a sheet: "Logout" asks for the account's password, and
    // the recovery code row's "Delete" too, once the service told that the account has a code; its
    // "Create" makes one where the service holds none.
    SheetHost* accountPaneSheet(const QString& button, bool hasCode = true)
    {
        m_scene = std::make_unique<test::OnboardingScene>();
        const auto& who = m_scene->demo->seed().vaulted;
        auto ann = User::make(who.email, who.name, who.userId, {});
        ann->setSessionManager(std::make_shared<ScriptedVaultSessionManager>());
        m_scene->users().setUsers({ ann });
        // The service answers the code's question as it answers the account's own login: the pane
        // asks under the vault session, which the doubled session manager does not hold.
        AuthenticationClient authentication(m_scene->demo->web().makeClient());
        const LoginResponse login = test::await(authentication.performLogin(who.email, who.password));
        const QString path = u"/api/recovery/get-recovery-key"_qs;
        const test::FakeWebService::Handler byLogin = m_scene->demo->web().handler("POST", path);
        m_scene->demo->web().on("POST", path, [byLogin, login, hasCode](const test::FakeWebService::Request& request) {
            if (!hasCode) {
                return test::FakeWebService::Response::envelope(test::FakeVault::InvalidRequest);
            }
            test::FakeWebService::Request asLogin = request;
            asLogin.body = QJsonDocument(QJsonObject { { u"loginId"_qs, login.loginId.uuidString() } }).toJson();
            return byLogin(asLogin);
        });
        const OnboardingServices onboarding = m_scene->services();
        AccountPages::Services pages;
        pages.account = { m_scene->container->resolve(ServiceKeys::networkClient),
            m_scene->container->resolve(ServiceKeys::authenticationClient), onboarding.recoveryWeb,
            onboarding.userStore };
        pages.appManager = m_scene->appManager.get();
        pages.cachedKeys = m_scene->container->resolve(ServiceKeys::cachedKeyStore);
        pages.pasteboard = &m_pasteboard;
        pages.center = &m_center;
        pages.clock = m_scene->clock.get();
        m_navigation
            = std::make_unique<OnboardingNavigationViewModel>(OnboardingType::manageAccounts(), m_scene->tracker);
        m_navigation->pushValue(QVariant::fromValue(AccountPanePage { ann }));
        m_accountWindow = std::make_unique<QWidget>();
        auto* view = new UserView(ann, pages, *m_navigation, m_accountWindow.get());
        m_accountWindow->show();
        if (!QTest::qWaitForWindowActive(m_accountWindow.get())) {
            return nullptr;
        }
        auto* open = view->findChild<QPushButton*>(button);
        if (!open || !QTest::qWaitFor([open] { return open->isVisible(); })) {
            return nullptr;
        }
        QTest::mouseClick(open, Qt::LeftButton);
        SheetHost* sheet = nullptr;
        const bool opened = QTest::qWaitFor(
            [&sheet] { return (sheet = qobject_cast<SheetHost*>(QApplication::activeModalWidget())) != nullptr; });
        return opened ? sheet : nullptr;
    }
    SheetHost* logoutSheet() { return accountPaneSheet(u"logout"_qs); }
    SheetHost* deleteRecoveryCodeSheet() { return accountPaneSheet(u"deleteRecoveryCode"_qs); }
    SheetHost* createRecoveryCodeSheet() { return accountPaneSheet(u"createRecoveryCode"_qs, false); }
    // The same sheet on its second page, the new code, once the account's password made it.
    SheetHost* newRecoveryCodeSheet()
    {
        SheetHost* sheet = createRecoveryCodeSheet();
        const auto passwordField = [] {
            return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == u"vaultPasswordField";
        };
        if (!sheet || !QTest::qWaitFor(passwordField)) {
            return nullptr;
        }
        // This computer holds the account's key data, which the new code seals.
        m_scene->demo->web().on(
            "POST", u"/api/recovery/create-recovery-key"_qs, test::FakeWebService::Response::envelope(0));
        m_scene->container->resolve(ServiceKeys::cachedKeyStore)
            ->saveCachedKeyData({ KeyEncryptionKey(QByteArray(32, 'K')),
                *SerialNumber::fromString(u"A1:B2:C3:D4:E5:F6"_qs), m_scene->demo->seed().vaulted.userId });
        QTest::keyClicks(QApplication::focusWidget(), m_scene->demo->seed().vaulted.password);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const bool shown = QTest::qWaitFor([sheet] {
            const auto* code = sheet->findChild<QLabel*>(u"recoveryCode"_qs);
            return code && code->isVisible();
        });
        return shown ? sheet : nullptr;
    }

    // A fob found in range by a scanner on the scene's radio, in `mode`, answering as a fob of `firmware`.
    std::shared_ptr<DiscoveredDevice> fobInRange(PairingMode mode, quint16 firmware)
    {
        m_radio = std::dynamic_pointer_cast<platform::MemoryBluetoothRadio>(
            m_scene->container->resolve(ServiceKeys::bluetoothRadio));
        m_scanner = m_radio->makeCentralManager(m_scannerDelegate);
        const auto peripheral = m_radio->peripheral(QUuid::createUuid());
        const SerialNumber serial = *SerialNumber::fromString(u"A1:B2:C3:D4:E5:F6"_qs);
        const test::SimulatedFob fob(serial, *EncryptionKey::throwaway(), firmware,
            mode == PairingMode::firstTime ? KeyMode::firstTimePair : KeyMode::additionalPair);
        m_peer = std::make_unique<test::SimulatedPairingPeer>(*m_radio, peripheral, serial, fob.report());
        peripheral->setGattTable(m_peer->gattTable());
        return std::make_shared<DiscoveredDevice>(u"Quillmar E5F6"_qs, peripheral, *m_scanner, mode, -55,
            fob.manufacturerData(), std::nullopt, *m_scene->clock);
    }

    // Pairing a fob in its first-time mode to a vaulted account this computer holds no key for: the
    // pairing screen asks for the account's recovery code in a sheet before it goes on.
    SheetHost* pairingRecoverySheet()
    {
        m_scene = std::make_unique<test::OnboardingScene>();
        m_navigation = std::make_unique<OnboardingNavigationViewModel>(OnboardingType::login(), m_scene->tracker);
        const auto seed = m_scene->demo->keys().seedVaultedAccount(u"vaulted2@example.com"_qs);
        const auto device = fobInRange(PairingMode::firstTime, 101);
        auto* view = new PairingKeyView(seed.login, device, *m_navigation, m_scene->services());
        m_keyScreen.reset(view);
        view->show();
        return QTest::qWaitFor([view] { return view->recoverySheet() != nullptr; }) ? view->recoverySheet() : nullptr;
    }

    // "Debug Settings" on the sign-in screen, where the host builds the developer controls.
    SheetHost* debugSettingsSheet()
    {
        m_scene = std::make_unique<test::OnboardingScene>();
        OnboardingServices services = m_scene->services();
        test::OnboardingScene* scene = m_scene.get();
        services.makeDebugSettings = [scene]() -> QWidget* {
            return new DebugSettingsView(
                new DebugSettingsViewModel(debugSettingsServices(*scene->container)), *scene->appManager);
        };
        auto* view = new OnboardingNavigationView(OnboardingType::login(), nullptr, services);
        m_keyScreen.reset(view);
        view->resize(600, 500);
        view->show();
        if (!QTest::qWaitForWindowActive(view)) {
            return nullptr;
        }
        auto* page = qobject_cast<LoginView*>(view->currentPage());
        if (!page) {
            return nullptr;
        }
        page->fadeIn()->setCurrentTime(page->fadeIn()->duration());
        QTest::mouseClick(page->findChild<QAbstractButton*>(u"debugSettingsButton"_qs), Qt::LeftButton);
        SheetHost* sheet = nullptr;
        return QTest::qWaitFor([&] { return (sheet = view->findChild<SheetHost*>()) && sheet->isVisible(); }) ? sheet
                                                                                                              : nullptr;
    }

private Q_SLOTS:
    // The ring the application draws round the focus, which the checks below look for.
    void initTestCase() { FocusRing::install(*qApp); }

    void cleanup()
    {
        // Screens first, then what they were built on.
        m_accountWindow.reset();
        m_keyScreen.reset();
        m_navigation.reset();
        m_peer.reset();
        m_scanner.reset();
        m_radio.reset();
        m_sharing.reset();
        m_keys.reset();
        m_split.reset();
        m_scene.reset();
        // A banner raised for the main window runs its course before the window goes.
        m_clock.advance(std::chrono::seconds(20));
        if (m_main) {
            m_main->close();
        }
        m_shell.reset();
        m_vault.reset();
    }

    void opensInItsFirstFieldAndReturnKeepsItOpen_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<bool>("hasField");
        QTest::newRow("import") << Opener(&TestEverySheetsFirstFocus::importSheet) << false;
        QTest::newRow("import summary, all new") << Opener(&TestEverySheetsFirstFocus::importAllNew) << false;
        QTest::newRow("import summary, some skipped") << Opener(&TestEverySheetsFirstFocus::importSomeSkipped) << false;
        QTest::newRow("import summary, some duplicated")
            << Opener(&TestEverySheetsFirstFocus::importSomeDuplicated) << false;
        QTest::newRow("import failed") << Opener(&TestEverySheetsFirstFocus::importFailed) << false;
        QTest::newRow("export") << Opener(&TestEverySheetsFirstFocus::exportSheet) << true;
        QTest::newRow("group share request") << Opener(&TestEverySheetsFirstFocus::groupShareSheet) << false;
        QTest::newRow("add password") << Opener(&TestEverySheetsFirstFocus::addPasswordSheet) << true;
        QTest::newRow("customize home") << Opener(&TestEverySheetsFirstFocus::customizeHomeSheet) << false;
        QTest::newRow("edit password") << Opener(&TestEverySheetsFirstFocus::editSheet) << true;
        QTest::newRow("share password") << Opener(&TestEverySheetsFirstFocus::shareSheet) << true;
        QTest::newRow("add key") << Opener(&TestEverySheetsFirstFocus::addKeySheet) << true;
        QTest::newRow("manage accounts") << Opener(&TestEverySheetsFirstFocus::manageAccountsSheet) << false;
        QTest::newRow("log out") << Opener(&TestEverySheetsFirstFocus::logoutSheet) << true;
        QTest::newRow("delete recovery code") << Opener(&TestEverySheetsFirstFocus::deleteRecoveryCodeSheet) << true;
        QTest::newRow("create recovery code") << Opener(&TestEverySheetsFirstFocus::createRecoveryCodeSheet) << true;
        QTest::newRow("debug settings") << Opener(&TestEverySheetsFirstFocus::debugSettingsSheet) << false;
        QTest::newRow("pairing recovery code") << Opener(&TestEverySheetsFirstFocus::pairingRecoverySheet) << true;
        QTest::newRow("calibrate phone key") << Opener(&TestEverySheetsFirstFocus::calibratePhoneSheet) << false;
        QTest::newRow("rename key") << Opener(&TestEverySheetsFirstFocus::renameKeySheet) << true;
        QTest::newRow("freeze key") << Opener(&TestEverySheetsFirstFocus::freezeKeySheet) << true;
        QTest::newRow("delete key") << Opener(&TestEverySheetsFirstFocus::deleteKeySheet) << true;
        QTest::newRow("delete lock") << Opener(&TestEverySheetsFirstFocus::deleteLockSheet) << true;
    }
    void opensInItsFirstFieldAndReturnKeepsItOpen()
    {
        QFETCH(Opener, open);
        QFETCH(bool, hasField);
        const QPointer<SheetHost> sheet = open(*this);
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowActive(sheet));

        // The first field as the sheet lays it out, top to bottom.
        QWidget* firstField = nullptr;
        for (QWidget* stop : sheet->keyViewOrder()) {
            if (takesText(stop)) {
                firstField = stop;
                break;
            }
        }
        QCOMPARE(firstField != nullptr, hasField);
        if (firstField) {
            QTRY_COMPARE(QApplication::focusWidget(), firstField);
        }
        QTRY_VERIFY2(QApplication::focusWidget() == sheet || sheet->isAncestorOf(QApplication::focusWidget()),
            qPrintable(sheetWalkDescribe(QApplication::focusWidget())));
        QWidget* focus = QApplication::focusWidget();
        if (const auto* button = qobject_cast<QAbstractButton*>(focus)) {
            QVERIFY2(!leavesTheSheet(button) && !sheet->isDismissButton(button), qPrintable(sheetWalkDescribe(focus)));
        }
        // A sheet with a control besides its ways out starts on one the user sees, with the ring round
        // it, and Tab goes on from there.
        const QList<QWidget*> stops = sheet->keyViewOrder();
        const bool hasControl = std::any_of(stops.cbegin(), stops.cend(), [&sheet](QWidget* stop) {
            const auto* button = qobject_cast<QAbstractButton*>(stop);
            return !button || (!leavesTheSheet(button) && !sheet->isDismissButton(button));
        });
        if (hasControl) {
            QVERIFY2(stops.contains(focus), qPrintable(sheetWalkDescribe(focus)));
            QWidget* ringed = FocusRing::ringedWidget();
            QVERIFY2(ringed && (ringed == focus || ringed->isAncestorOf(focus)), qPrintable(sheetWalkDescribe(ringed)));
            if (!takesText(focus) && stops.size() > 1) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QVERIFY2(QApplication::focusWidget() != focus && stops.contains(QApplication::focusWidget()),
                    qPrintable(sheetWalkDescribe(QApplication::focusWidget())));
            }
        }

        QList<QAbstractButton*> wayOut;
        for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && (leavesTheSheet(button) || sheet->isDismissButton(button))) {
                wayOut.append(button);
            }
        }
        QSignalSpy rejected(sheet.data(), &QDialog::rejected);
        QList<std::shared_ptr<QSignalSpy>> pressed;
        for (QAbstractButton* button : wayOut) {
            pressed.append(std::make_shared<QSignalSpy>(button, &QAbstractButton::clicked));
        }
        // Return in the first field. Where the sheet has none, the focus is on a control that answers
        // Return itself (such as choosing a file), which is no way out.
        if (firstField) {
            QTest::keyClick(firstField, Qt::Key_Return);
        }
        // And on each way out, which Space presses, never Return.
        for (QAbstractButton* button : wayOut) {
            if (!sheet) {
                break;
            }
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Return);
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(rejected.count(), 0);
        for (qsizetype i = 0; i < wayOut.size(); ++i) {
            QVERIFY2(pressed.at(i)->isEmpty(), qPrintable(sheetWalkDescribe(wayOut.at(i))));
        }
        sheet->dismiss();
        QTRY_VERIFY(!sheet || !sheet->isVisible());
    }

    // Every text on the sheet and on the screens behind it has the room it needs, across and down: no
    // label or button cuts its words or the feet of its letters.
    void everyTextHasItsRoom_data()
    {
        opensInItsFirstFieldAndReturnKeepsItOpen_data();
        QTest::newRow("new recovery code") << Opener(&TestEverySheetsFirstFocus::newRecoveryCodeSheet) << false;
    }
    void everyTextHasItsRoom()
    {
        QFETCH(Opener, open);
        const QPointer<SheetHost> sheet = open(*this);
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        // Once the sheet has been laid out at the size it shows at.
        QTRY_VERIFY(sheet->testAttribute(Qt::WA_WState_Polished) && !sheet->testAttribute(Qt::WA_PendingResizeEvent));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QStringList misfits = textThatDoesNotFitOnScreen();
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(u'\n')));
        sheet->dismiss();
        QTRY_VERIFY(!sheet || !sheet->isVisible());
    }

    // The same for the main window's screens, each as the sidebar shows it beside the selected item.
    void everyScreenTextHasItsRoom_data()
    {
        QTest::addColumn<int>("entry");
        for (const SidebarTileKind kind : allCases<SidebarTileKind>()) {
            QTest::newRow(qPrintable(rawValue(kind).toString())) << int(kind);
        }
    }
    void everyScreenTextHasItsRoom()
    {
        QFETCH(int, entry);
        MainSplitView* view = openSplit();
        QVERIFY(view);
        view->model()->setSidebarSelection(MainPasswordListViewModel::listEntry(SidebarTileKind(entry)));
        QTRY_VERIFY(view->listContent() && view->listContent()->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QStringList misfits = textThatDoesNotFitOnScreen();
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(u'\n')));
    }

    // And for every onboarding screen (sign-in, registration, recovery code, key choice and pairing), in
    // the window that shows them while nobody is signed in and in the "Add Key..." sheet: each as it
    // opens, then once its later texts (a search's hint) have come.
    void everyOnboardingTextHasItsRoom_data()
    {
        QTest::addColumn<bool>("inSheet");
        QTest::newRow("sign-in window") << false;
        QTest::newRow("add key sheet") << true;
    }
    void everyOnboardingTextHasItsRoom()
    {
        QFETCH(bool, inSheet);
        // The screens hold the scene's radio and scanner, which the cleanup lets go before the windows.
        const auto closeFirst = qScopeGuard([this] {
            m_split.reset();
            if (m_main) {
                m_main->close();
            }
            m_shell.reset();
        });
        OnboardingNavigationView* view = inSheet ? addKeyOnboarding() : signInOnboarding();
        QVERIFY(view);
        const auto check = [view, inSheet](const QString& page) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            test::saveScreenshot(
                *view->window(), (inSheet ? u"onboarding-sheet-"_qs : u"onboarding-window-"_qs) + page + u".png"_qs);
            QStringList misfits = textThatDoesNotFitOnScreen();
            return misfits.isEmpty() ? QString() : page + u":\n"_qs + misfits.join(u'\n');
        };
        QStringList failures;
        if (const QString failed = check(u"first screen"_qs); !failed.isEmpty()) {
            failures.append(failed);
        }
        for (const auto& [name, destination] : onboardingDestinations()) {
            view->viewModel()->resetPath();
            view->viewModel()->push(destination);
            QTRY_VERIFY(view->currentPage() && view->currentPage()->isVisible());
            if (const QString failed = check(name); !failed.isEmpty()) {
                failures.append(failed);
            }
            m_scene->clock->advance(std::chrono::seconds(10));
            if (const QString failed = check(name + u", later"_qs); !failed.isEmpty()) {
                failures.append(failed);
            }
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    }

    // And for the password generator, in the popover "Generate" opens on the add sheet's password
    // field, with each kind's options.
    void everyGeneratorTextHasItsRoom()
    {
        // The generator as the program presents it, with the memorable kind's options.
        PasswordFormServices forms;
        forms.presentGenerator = EditSecureVaultObjectFieldEditingView::generatorPresenter(m_generatorDefaults, true,
            NotificationCenter::defaultCenter(), m_clock, [](PasswordGeneratorViewModel& model, QWidget* parent) {
                return static_cast<QWidget*>(new MemorablePasswordGeneratorView(model, parent));
            });
        const QPointer<SheetHost> sheet = addPasswordSheetOn(forms);
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        auto* generate = sheet->findChild<QPushButton*>(u"generateButton"_qs);
        QVERIFY(generate);
        QTRY_VERIFY(generate->isVisible());
        QTest::mouseClick(generate, Qt::LeftButton);
        const auto shownGenerator = []() -> PasswordGeneratorView* {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* found = window->findChild<PasswordGeneratorView*>(); found && found->isVisible()) {
                    return found;
                }
            }
            return nullptr;
        };
        QTRY_VERIFY(shownGenerator());
        const QPointer<PasswordGeneratorView> generator = shownGenerator();
        for (const char* kind : { "randomTypeButton", "memorableTypeButton" }) {
            QTest::mouseClick(generator->findChild<QPushButton*>(QString::fromLatin1(kind)), Qt::LeftButton);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QStringList misfits = textThatDoesNotFitOnScreen();
            QVERIFY2(misfits.isEmpty(), qPrintable(QString::fromLatin1(kind) + u":\n"_qs + misfits.join(u'\n')));
        }
    }

    // And for the windows of their own: the settings on each tab, and a fob's and a phone's statistics.
    void everyWindowTextHasItsRoom_data()
    {
        QTest::addColumn<QString>("window");
        for (const char* window : { "settings, general", "settings, extension", "fob stats", "phone stats" }) {
            QTest::newRow(window) << QString::fromLatin1(window);
        }
    }
    void everyWindowTextHasItsRoom()
    {
        QFETCH(QString, window);
        const auto group = std::make_shared<platform::MemorySettingsStore>(u"group"_qs);
        const auto settings
            = std::make_shared<AppSettings>(group, std::make_shared<platform::MemorySettingsStore>(u"standard"_qs));
        if (window.startsWith(u"settings")) {
            auto* general
                = new SettingsView(new SettingsViewModel(settings, std::make_shared<platform::MemoryLoginItem>(),
                                       std::make_shared<platform::MemoryKeyboard>(), {}),
                    nullptr);
            auto* extension = new ExtensionSettingsView(std::make_shared<platform::RecordingUrlOpener>(), group,
                std::make_shared<platform::MemorySafariExtensionHost>());
            auto* shown = new MacSettingsView(general, extension, m_center, m_clock);
            m_keyScreen.reset(shown);
            shown->tabs()->setCurrentIndex(window.endsWith(u"extension") ? 1 : 0);
        } else {
            m_keys = std::make_unique<test::KeysScreensFixture>();
            const std::shared_ptr<Key> key = window.startsWith(u"fob")
                ? std::static_pointer_cast<Key>(m_keys->addFob(u"Blue"_qs, u"0A:1B:2C:3D:4E:5F"_qs))
                : std::static_pointer_cast<Key>(m_keys->addPhone(u"Pocket"_qs, u"0A:1B:2C:3D:4E:60"_qs));
            m_keyScreen
                = std::make_unique<KeyStatsView>(key->serialNumber(), QList<std::shared_ptr<Key>> { key }, settings);
        }
        m_keyScreen->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_keyScreen.get()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QStringList misfits = textThatDoesNotFitOnScreen();
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(u'\n')));
    }
};

QTEST_MAIN(TestEverySheetsFirstFocus)
#include "TestEverySheetsFirstFocus.moc"
