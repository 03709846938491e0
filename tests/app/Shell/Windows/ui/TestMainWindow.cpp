#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/MainWindow/PasswordMenuCommands.h"
#include "app/Composition/ServiceKeys.h"
#include "app/MainWindow/ui/ContentSheets.h"
#include "app/Shell/AppManager.h"
#include "app/Shell/CheckForUpdatesViewModel.h"
#include "app/Shell/MigrationAssistant.h"
#include "app/Shell/QuillmarApp.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/Windows/ui/MainMenuBar.h"
#include "app/Shell/Windows/ui/MainWindow.h"
#include "app/Settings/ui/SettingsScene.h"
#include "app/Shell/Windows/ui/ShellScenes.h"
#include "app/Shell/ui/QMSheet.h"
#include "app/Shell/ui/WindowRegistry.h"
#include "app/Sharing/GroupShareService.h"
#include "app/Sharing/ui/GroupShareRequestView.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ui/BannerHost.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/WebLinks.h"
#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultState.h"
#include "core/Vault/VaultStateBox.h"
#include "core/VaultSessions/VaultStateManagerKeys.h"
#include "platform/Keyboard/KeyboardFactory.h"
#include "platform/Safari/linux/UnavailableSafariExtensionHost.h"
#include "platform/UrlOpener/memory/RecordingUrlOpener.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SettledCenter.h"
#include "tests/support/ShellComposition.h"

using namespace quillmar;

namespace {

std::shared_ptr<User> windowUser(int n)
{
    return User::make(QStringLiteral("u%1@example.com").arg(n), QStringLiteral("U%1").arg(n),
        *UserId::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))), {});
}

} // namespace

// The main window as the program builds it: its size through the registry, its banner host and its
// menu bar (shortcuts, enabling, the update item).
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ShellComposition> m_shell;
    test::ManualClock m_clock;
    QPointer<MainWindow> m_window;
    std::shared_ptr<platform::RecordingUrlOpener> m_urlOpener = std::make_shared<platform::RecordingUrlOpener>();

    UserStore& store() { return m_shell->app->userStore(); }

    // The settings window as the program builds it, and the shell's own windows (the log).
    void installShellScenes()
    {
        ShellScenes::install(*m_shell->windows, store(), NotificationCenter::defaultCenter(),
            m_shell->container->resolve(ServiceKeys::appSettings), m_urlOpener);
        m_shell->windows->setContentBuilder(WindowIds::settings, [this](const QVariant& value) {
            SettingsScene::Services services { .settings = m_shell->container->resolve(ServiceKeys::appSettings),
                .loginItem = std::shared_ptr<platform::LoginItem>(std::shared_ptr<void>(), &m_shell->loginItem),
                .inputAccess = m_shell->container->resolve(ServiceKeys::keyboard)->access,
                .toggleBiometrics = [](bool) -> QCoro::Task<bool> { co_return false; },
                .tracker = m_shell->container->resolve(ServiceKeys::appTracker),
                .urlOpener = m_urlOpener,
                .safari = std::make_shared<platform::UnavailableSafariExtensionHost>(),
                .center = &NotificationCenter::defaultCenter(),
                .clock = &m_clock,
                .opener = m_shell->windows.get() };
            return SettingsScene::contentBuilder(std::move(services))(value);
        });
    }

    MainWindow* openMain()
    {
        m_shell->windows->setContentBuilder(WindowIds::main, [this](const QVariant&) -> QWidget* {
            const auto defaults = m_shell->container->resolve(ServiceKeys::standardDefaults);
            ContentView::Environment environment { *m_shell->appManager, *m_shell->tracker,
                [defaults] {
                    MigrationAssistant::Services none;
                    none.standardDefaults = defaults;
                    return std::make_shared<MigrationAssistant>(std::move(none));
                },
                *m_shell->windows, m_clock, NotificationCenter::defaultCenter(), {}, {},
                [](const std::shared_ptr<User>&, QWidget* parent) { return new QWidget(parent); },
                std::make_shared<GroupShareService>(nullptr, nullptr) };
            return new MainWindow(std::move(environment), *m_shell->app, *m_shell->updates, m_shell->urlOpener);
        });
        m_window = qobject_cast<MainWindow*>(m_shell->windows->openWindow(u"main"_qs, {}));
        QApplication::setActiveWindow(m_window);
        return m_window;
    }

private Q_SLOTS:
    void init() { m_shell = std::make_unique<test::ShellComposition>(); }

    void cleanup() { m_shell.reset(); }

    void theMainWindowIsSizedAndItsBannersCentred()
    {
        MainWindow* window = openMain();
        QCOMPARE(window->minimumSize(), QSize(640, 560));
        QCOMPARE(window->size(), QSize(960, 800));
        QCOMPARE(m_shell->windows->openWindow(u"main"_qs, {}), window);
        QCOMPARE(window->bannerHost()->parentWidget(), window->contentView());
    }

    // A request shows once: on the open sheet rather than the window under it, and on the window
    // again once the sheet has closed.
    void aBannerShowsOnTheFrontmostHostOnly()
    {
        MainWindow* window = openMain();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* form = new QLabel(u"form"_qs);
        SheetHost* sheet = QMSheet::present(window->contentView(), form, NotificationCenter::defaultCenter(), m_clock);
        QPointer<SheetHost> alive(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        BannerView::showError(std::runtime_error("while the sheet is up"));
        QTRY_VERIFY(sheet->bannerHost()->isShowingBanner());
        QCoreApplication::processEvents();
        QVERIFY(!window->bannerHost()->isShowingBanner());
        QTRY_COMPARE(sheet->bannerHost()->findChild<QWidget*>(u"bannerCard"_qs)->y(), 16);

        sheet->close();
        QTRY_VERIFY(!alive);
        BannerView::showError(std::runtime_error("after the sheet"));
        QTRY_VERIFY(window->bannerHost()->isShowingBanner());
        QCOMPARE(window->bannerHost()->data().detail, u"after the sheet"_qs);
        m_clock.advance(std::chrono::seconds(10));
    }

    // The card lies over the window's content: nothing in it moves while the card is up, so a click
    // lands on the row the user aimed at, and the card is what a click at its place reaches.
    void aBannerMovesNothingInTheWindow()
    {
        MainWindow* window = openMain();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        BannerHost* host = window->bannerHost();
        const auto positions = [window, host] {
            QMap<QString, QPoint> found;
            for (QWidget* widget : window->findChildren<QWidget*>()) {
                if (widget->isVisible() && widget != host && !host->isAncestorOf(widget)) {
                    found.insert(QStringLiteral("%1 %2 %3")
                                     .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                                     .arg(quintptr(widget)),
                        widget->mapTo(window, QPoint(0, 0)));
                }
            }
            return found;
        };
        const auto atRest = positions();
        QVERIFY(!atRest.isEmpty());

        BannerView::showInfo(u"Copied"_qs, u"The password is on the clipboard."_qs);
        QWidget* card = host->findChild<QWidget*>(u"bannerCard"_qs);
        QTRY_VERIFY(host->isShowingBanner());
        QTRY_COMPARE(card->y(), 16);
        QCoreApplication::processEvents();
        // The splash may still be fading out; whatever shows both before and now stays in place.
        const auto now = positions();
        int kept = 0;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (atRest.contains(it.key())) {
                QCOMPARE(it.value(), atRest.value(it.key()));
                ++kept;
            }
        }
        QVERIFY(kept > 10);
        const QPoint cardCentre = card->mapTo(window, card->rect().center());
        QWidget* atCard = window->childAt(cardCentre);
        QVERIFY(atCard == card || card->isAncestorOf(atCard));
        m_clock.advance(std::chrono::seconds(10));
        QTRY_VERIFY(!card->isVisible());
    }

    // With no browser to take it, Help names the support page in a banner instead.
    void helpNamesTheSupportPageWhenNoBrowserOpens()
    {
        MainWindow* window = openMain();
        m_shell->urlOpener.accepts = false;
        window->menus()->action(MenuItem::help)->trigger();
        QCOMPARE(m_shell->urlOpener.opened, QList<QUrl> { WebLinks::supportURL() });
        QTRY_VERIFY(window->bannerHost()->isShowingBanner());
        QCOMPARE(window->bannerHost()->data().kind, BannerKind::info);
        QVERIFY2(window->bannerHost()->data().detail.contains(WebLinks::supportURL().toDisplayString()),
            qPrintable(window->bannerHost()->data().detail));
        m_clock.advance(std::chrono::seconds(20));
    }

    void shortcutsPostTheFiltersAndLock_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("notification");
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << "com.quillmar.allPasswords";
        QTest::newRow("Ctrl+2") << int(Qt::Key_2) << "com.quillmar.favorites";
        QTest::newRow("Ctrl+3") << int(Qt::Key_3) << "com.quillmar.shared";
    }
    void shortcutsPostTheFiltersAndLock()
    {
        QFETCH(int, key);
        QFETCH(QString, notification);
        MainWindow* window = openMain();
        int posted = 0;
        const ObservationToken token = NotificationCenter::defaultCenter().observe(
            notification, this, [&posted](const Notification&) { ++posted; });
        QTest::keyClick(window, Qt::Key(key), Qt::ControlModifier);
        QTRY_COMPARE(posted, 1);
    }

    void ctrlLLocksEveryUser()
    {
        const auto first = windowUser(1);
        const auto second = windowUser(2);
        store().addUser(first);
        store().addUser(second);
        first->passwordConfirmed();
        second->passwordConfirmed();
        QVERIFY(first->authenticated() && second->authenticated());
        MainWindow* window = openMain();
        QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(!first->authenticated() && !second->authenticated());
    }

    void menusFollowUsersFlagsAndTheUpdater()
    {
        MainWindow* window = openMain();
        MainMenuBar* menus = window->menus();
        QVERIFY(!menus->action(MenuItem::addKey)->isEnabled());
        QVERIFY(!menus->action(MenuItem::accounts)->isVisible());
        QVERIFY(!menus->action(MenuItem::checkForUpdates)->isEnabled());

        store().addUser(windowUser(1));
        QTRY_VERIFY(menus->action(MenuItem::addKey)->isEnabled());
        QVERIFY(!menus->action(MenuItem::accounts)->isVisible());
        store().addUser(windowUser(2));
        QTRY_VERIFY(menus->action(MenuItem::accounts)->isVisible());
        QCOMPARE(menus->accountsMenu()->actions().size(), 2);

        // Each entry names the account and its address, the active one checked, with Ctrl+Shift and
        // its position; choosing one only makes it active (the toolbar menu announces changes).
        const QList<QAction*> entries = menus->accountsMenu()->actions();
        QCOMPARE(entries.at(0)->text(), u"U1 (u1@example.com)"_qs);
        QCOMPARE(entries.at(1)->text(), u"U2 (u2@example.com)"_qs);
        QCOMPARE(entries.at(1)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_2));
        QVERIFY(entries.at(0)->isChecked() != entries.at(1)->isChecked());
        int announced = 0;
        const ObservationToken announcing = NotificationCenter::defaultCenter().observe(
            ShellNotifications::activeUserChanged.toString(), this, [&announced](const Notification&) { ++announced; });
        QAction* other = entries.at(0)->isChecked() ? entries.at(1) : entries.at(0);
        other->trigger();
        QCOMPARE(store().activeUser()->email(), other == entries.at(0) ? u"u1@example.com"_qs : u"u2@example.com"_qs);
        QTRY_VERIFY(menus->accountsMenu()->actions().size() == 2);
        // Unchecking the active entry keeps it active and checked.
        QAction* active = menus->accountsMenu()->actions().at(other == entries.at(0) ? 0 : 1);
        QVERIFY(active->isChecked());
        active->trigger();
        QVERIFY(active->isChecked());
        QCOMPARE(announced, 0);

        // Import and export only over an open vault, asked again when chosen (a shortcut needs no menu).
        QVERIFY(!menus->action(MenuItem::importPasswords)->isEnabled());
        menus->action(MenuItem::importPasswords)->setEnabled(true);
        menus->action(MenuItem::importPasswords)->trigger();
        QVERIFY(!m_shell->app->showImporter());
        store().activeUser()->passwordConfirmed();
        QTRY_VERIFY(menus->action(MenuItem::importPasswords)->isEnabled());
        menus->action(MenuItem::importPasswords)->trigger();
        QVERIFY(m_shell->app->showImporter());
        QVERIFY(!menus->action(MenuItem::exportPasswords)->isEnabled());

        m_shell->updater.setCanCheckForUpdates(true);
        QTRY_VERIFY(menus->action(MenuItem::checkForUpdates)->isEnabled());
        menus->action(MenuItem::checkForUpdates)->trigger();
        QCOMPARE(m_shell->updater.checkCalls, 1);

        menus->action(MenuItem::help)->trigger();
        QCOMPARE(m_shell->urlOpener.opened, QList<QUrl> { WebLinks::supportURL() });

        menus->action(MenuItem::addKey)->trigger();
        QVERIFY(m_shell->appManager->showOnboarding());
        QCOMPARE(m_shell->appManager->onboardingType(), OnboardingType::addKey(u"u2@example.com"_qs));
    }

    // The password commands follow the Edit menu's standard items; the shortcut of one reaches the
    // focused item, and "Search" waits for an account.
    void theEditMenuEndsWithThePasswordCommands()
    {
        MainWindow* window = openMain();
        MainMenuBar* menus = window->menus();
        QStringList titles;
        for (QAction* action : menus->editMenu()->actions()) {
            titles.append(action->isSeparator() ? u"-"_qs : action->text());
        }
        QCOMPARE(titles,
            (QStringList { u"Undo"_qs, u"Redo"_qs, u"-"_qs, u"Cut"_qs, u"Copy"_qs, u"Paste"_qs, u"Select All"_qs,
                u"-"_qs, u"Search"_qs, u"-"_qs, u"Toggle Favorite"_qs, u"Edit Password"_qs, u"Delete Password"_qs,
                u"-"_qs, u"Share Password..."_qs }));
        PasswordMenuCommands* commands = menus->passwordCommands();
        QVERIFY(!commands->action(u"com.quillmar.searchPassword"_qs)->isEnabled());
        store().addUser(windowUser(1));
        QTRY_VERIFY(commands->action(u"com.quillmar.searchPassword"_qs)->isEnabled());

        auto item = VaultObject::make(windowUser(1)->id(), u"ann"_qs, u"pw"_qs);
        commands->setFocusedObject(item);
        QObject* posted = nullptr;
        const ObservationToken token = NotificationCenter::defaultCenter().observe(
            u"com.quillmar.toggleFavorite"_qs, this, [&posted](const Notification& note) { posted = note.object; });
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(posted, item.get());
    }

    // In a text field of the window (the search field is one) Ctrl+Backspace and Delete edit the
    // text; with the focus elsewhere, such as the list, both delete the focused item.
    void textFieldsKeepTheirEditingChords()
    {
        MainWindow* window = openMain();
        store().addUser(windowUser(1));
        PasswordMenuCommands* commands = window->menus()->passwordCommands();
        auto item = VaultObject::make(windowUser(1)->id(), u"ann"_qs, u"pw"_qs);
        commands->setFocusedObject(item);
        QTRY_VERIFY(commands->action(u"com.quillmar.deletePassword"_qs)->isEnabled());
        int posted = 0;
        const ObservationToken token = NotificationCenter::defaultCenter().observe(
            u"com.quillmar.deletePassword"_qs, this, [&posted](const Notification&) { ++posted; });

        auto* field = new QLineEdit(window->contentView());
        field->show();
        field->setFocus();
        QTest::keyClicks(field, u"find this"_qs);
        QTest::keyClick(field, Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(field->text(), u"find "_qs);
        field->setCursorPosition(0);
        QTest::keyClick(field, Qt::Key_Delete);
        QCOMPARE(field->text(), u"ind "_qs);
        QCOMPARE(posted, 0);

        auto* list = new QListView(window->contentView());
        list->show();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
        QTRY_COMPARE(posted, 1);
        QTest::keyClick(list, Qt::Key_Backspace, Qt::ControlModifier);
        QTRY_COMPARE(posted, 2);
    }

    void importAndExportSheetsOpenOnlyOverAnOpenVault()
    {
        MainWindow* window = openMain();
        store().addUser(windowUser(1));
        m_shell->app->setShowImporter(true);
        QVERIFY(!m_shell->app->showImporter());
        QVERIFY(!window->sheets()->importSheet());

        store().activeUser()->passwordConfirmed();
        m_shell->app->setShowExporter(true);
        QVERIFY(window->sheets()->exportSheet());
        QVERIFY(window->sheets()->exportSheet()->findChild<QWidget*>(u"exportPasswordView"_qs));
        QVERIFY(!m_shell->app->showImporter());
        window->sheets()->exportSheet()->reject();
        QTRY_VERIFY(!m_shell->app->showExporter());
    }

    // Locking the vault, here with Ctrl+L pressed in the sheet, closes an import or export sheet: a
    // locked window must not move the vault's passwords out or in.
    void importAndExportSheetsCloseWhenTheVaultLocks_data()
    {
        QTest::addColumn<bool>("exporting");
        QTest::newRow("import") << false;
        QTest::newRow("export") << true;
    }
    void importAndExportSheetsCloseWhenTheVaultLocks()
    {
        QFETCH(bool, exporting);
        MainWindow* window = openMain();
        QVERIFY(QTest::qWaitForWindowActive(window));
        store().addUser(windowUser(1));
        store().activeUser()->passwordConfirmed();
        if (exporting) {
            m_shell->app->setShowExporter(true);
        } else {
            m_shell->app->setShowImporter(true);
        }
        const QPointer<SheetHost> sheet = exporting ? window->sheets()->exportSheet() : window->sheets()->importSheet();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == sheet);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
        QTRY_VERIFY(!sheet);
        QVERIFY(!store().activeUser()->authenticated());
        QVERIFY(!m_shell->app->showExporter() && !m_shell->app->showImporter());
    }

    // The keyboard reaches every menu: Alt and a title's underlined letter opens that menu on its first
    // item, F10 the first menu; the standard items answer the desktop's keys (Settings Ctrl+, where
    // the desktop names none, Add Password Ctrl+N, Close Window Ctrl+W).
    void theMenusAreReachedByKeyboard()
    {
        MainWindow* window = openMain();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QStringList titles;
        for (QAction* menu : window->menuBar()->actions()) {
            titles.append(menu->text());
        }
        QCOMPARE(titles,
            (QStringList { u"&Quillmar"_qs, u"&File"_qs, u"&Edit"_qs, u"&View"_qs, u"&Accounts"_qs, u"&Help"_qs }));

        QTest::keyClick(window, Qt::Key_F10);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QCOMPARE(QApplication::activePopupWidget(), window->menuBar()->actions().at(0)->menu());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());

        int added = 0;
        const ObservationToken adding = NotificationCenter::defaultCenter().observe(
            ShellNotifications::addPassword.toString(), this, [&added](const Notification&) { ++added; });
        QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        auto* file = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(file);
        QCOMPARE(file->activeAction(), window->menus()->action(MenuItem::addPassword));
        QTest::keyClick(file, Qt::Key_Return);
        QTRY_COMPARE(added, 1);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(added, 2);

        QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
        QTRY_VERIFY(m_shell->windows->window(u"settings"_qs));

        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!m_window);
    }

    // A request that comes while the vault is locked is not kept for the unlock: unlocking brings no
    // banner, the request waits on the account (its pane lists it), and the poller's next posting
    // offers it with "Open Request", which opens the sheet for that posting's state.
    void aRequestWhileLockedIsOfferedAtTheNextPostingNotAtTheUnlock()
    {
        const std::shared_ptr<User> ann = windowUser(1);
        store().addUser(ann);
        MainWindow* window = openMain();
        QVERIFY(QTest::qWaitForWindowActive(window));
        BannerHost* host = window->bannerHost();
        int banners = 0;
        const ObservationToken counting = BannerView::center().observe(
            BannerKeys::ShowBanner.toString(), this, [&banners](const Notification&) { ++banners; });
        // As the poller posts: the user holds the state, and the notification carries it.
        const auto post = [&ann](const VaultState& state) {
            ann->setGroupShareRequest(state);
            NotificationCenter::defaultCenter().postOwned(
                VaultStateNotifications::groupShareRequestUpdated.toString(), std::make_unique<VaultStateBox>(state));
        };
        VaultState first;
        first.userId = ann->id();
        first.groupShareRequests
            = { GroupShareRequest { CollectiveId(), windowUser(2)->id(), u"u2@example.com"_qs, u"Team"_qs } };
        post(first);
        QTRY_VERIFY(host->isShowingBanner());
        QCOMPARE(host->data().detail, u"Unlock Quillmar to proceed"_qs);
        QVERIFY(!host->data().hasActionButton());
        m_clock.advance(std::chrono::seconds(5));
        QTRY_VERIFY(!host->isShowingBanner());

        ann->passwordConfirmed();
        QVERIFY(test::settled(NotificationCenter::defaultCenter()));
        QCOMPARE(banners, 1);
        QVERIFY(!host->isShowingBanner());
        QCOMPARE(ann->groupShareRequest()->groupShareRequests, first.groupShareRequests);

        VaultState second = first;
        second.groupShareRequests.append(
            GroupShareRequest { CollectiveId(), windowUser(3)->id(), u"u3@example.com"_qs, u"Team"_qs });
        post(second);
        QPushButton* open = nullptr;
        QTRY_VERIFY((open = host->findChild<QPushButton*>(u"bannerAction"_qs)) && open->isVisible());
        QCOMPARE(open->text(), u"Open Request"_qs);
        QCOMPARE(host->data().detail, u"Click the button below to proceed"_qs);
        QTest::mouseClick(open, Qt::LeftButton);
        QTRY_VERIFY(window->contentView()->groupShareSheet());
        QCOMPARE(window->contentView()->groupShareRequest()->groupShareRequests, second.groupShareRequests);
        QVERIFY(window->contentView()->groupShareSheet()->findChild<GroupShareRequestView*>());
    }

    // The application's commands answer their keys, pressed where the keyboard is, from a sheet over
    // the main window (which blocks the window and its menu bar), from the settings window and from
    // the log; Close Window closes the window the keys were pressed in, and only that one.
    void applicationCommandsAnswerInEveryWindow_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QKeyCombination>("key");
        const std::pair<const char*, QKeyCombination> commands[] = {
            { "Quit", QKeyCombination(Qt::ControlModifier, Qt::Key_Q) },
            { "Lock", QKeyCombination(Qt::ControlModifier, Qt::Key_L) },
            { "Settings", QKeyCombination(Qt::ControlModifier, Qt::Key_Comma) },
            { "Add Password", QKeyCombination(Qt::ControlModifier, Qt::Key_N) },
            { "Close Window", QKeyCombination(Qt::ControlModifier, Qt::Key_W) },
        };
        for (const char* place : { "sheet", "settings", "log" }) {
            for (const auto& [command, key] : commands) {
                QTest::addRow("%s from the %s", command, place) << place << command << key;
            }
        }
    }
    void applicationCommandsAnswerInEveryWindow()
    {
        QFETCH(QString, place);
        QFETCH(QString, command);
        QFETCH(QKeyCombination, key);
        installShellScenes();
        MainWindow* window = openMain();
        QVERIFY(QTest::qWaitForWindowActive(window));
        store().addUser(windowUser(1));
        store().activeUser()->passwordConfirmed();

        QPointer<QWidget> front;
        if (place == u"sheet") {
            auto* form = new QWidget;
            new QLineEdit(form);
            front = QMSheet::present(window->contentView(), form, NotificationCenter::defaultCenter(), m_clock);
        } else {
            front = m_shell->windows->openWindow(place, {});
            front->activateWindow();
        }
        QVERIFY(QTest::qWaitForWindowActive(front));
        // The keyboard is in that window: on a control of it, or on the window itself.
        const auto keyboardWindow = [] {
            QWidget* focused = QApplication::focusWidget();
            return focused ? focused->window() : QApplication::activeWindow();
        };
        QTRY_COMPARE(keyboardWindow(), front.data());
        QSignalSpy quits(window->menus()->quitAction(), &QAction::triggered);
        int added = 0;
        const ObservationToken adding = NotificationCenter::defaultCenter().observe(
            ShellNotifications::addPassword.toString(), this, [&added](const Notification&) { ++added; });
        const qsizetype broughtBefore = m_shell->activation.broughtToFront.size();
        const QPointer<QWidget> settingsBefore = m_shell->windows->window(u"settings"_qs);

        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : front.data(), key.key(), key.keyboardModifiers());

        if (command == u"Quit") {
            QTRY_COMPARE(quits.size(), 1);
        } else if (command == u"Lock") {
            QTRY_VERIFY(!store().activeUser()->authenticated());
        } else if (command == u"Settings") {
            // Opened, or brought to the front where it is open.
            QTRY_VERIFY(
                m_shell->windows->window(u"settings"_qs) && m_shell->activation.broughtToFront.size() > broughtBefore);
            QVERIFY(!settingsBefore || m_shell->windows->window(u"settings"_qs) == settingsBefore);
        } else if (command == u"Add Password") {
            QTRY_COMPARE(added, 1);
        } else {
            QTRY_VERIFY(!front || !front->isVisible());
            QVERIFY(m_window && m_window->isVisible());
        }
        // No other command answered the keys.
        if (command != u"Quit") {
            QCOMPARE(quits.size(), 0);
        }
        if (command != u"Add Password") {
            QCOMPARE(added, 0);
        }
    }

    // Closing the main window quits the application, as Quit does, though settings and the log are
    // open: by its keys and as the window manager closes it.
    void closingTheMainWindowQuitsWithOtherWindowsOpen_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("Close Window's keys") << true;
        QTest::newRow("the window's close button") << false;
    }
    void closingTheMainWindowQuitsWithOtherWindowsOpen()
    {
        QFETCH(bool, byKeys);
        installShellScenes();
        MainWindow* window = openMain();
        QSignalSpy quits(window->menus()->quitAction(), &QAction::triggered);
        QVERIFY(m_shell->windows->openWindow(u"settings"_qs, {}));
        QVERIFY(m_shell->windows->openWindow(u"log"_qs, {}));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        if (byKeys) {
            QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        } else {
            window->close();
        }
        QTRY_VERIFY(!m_window);
        QCOMPARE(quits.size(), 1);
    }

    void aboutOpensTheAboutWindow()
    {
        MainWindow* window = openMain();
        m_shell->windows->setContentBuilder(WindowIds::about, [](const QVariant&) { return new QWidget(); });
        window->menus()->action(MenuItem::about)->trigger();
        QVERIFY(m_shell->windows->window(u"about"_qs));
    }
};

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
