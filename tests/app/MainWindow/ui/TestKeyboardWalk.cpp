#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/Composition/ui/SceneServices.h"
#include "app/MainWindow/ui/MainSplitView.h"
#include "app/MainWindow/ui/MainToolbar.h"
#include "app/MainWindow/ui/PasswordListColumn.h"
#include "app/Onboarding/ui/ChooseFobOrQuillmarGoView.h"
#include "app/Onboarding/ui/LoginPasswordView.h"
#include "app/Onboarding/ui/LoginView.h"
#include "app/Sharing/ui/EditShareVaultView.h"
#include "app/Shell/CheckForUpdatesViewModel.h"
#include "app/Shell/MenuItem.h"
#include "app/Shell/QuillmarApp.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/Windows/ui/MainMenuBar.h"
#include "app/Shell/Windows/ui/MainWindow.h"
#include "app/Shell/ui/WindowRegistry.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/DesignKit/ui/PasswordField.h"
#include "core/DesignKit/ui/QMTextField.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/Pasteboard.h"
#include "core/PasswordScreens/PasswordListAdapter.h"
#include "core/PasswordScreens/ui/PasswordListView.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/SignedKeyCheck.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"
#include "platform/LoginItem/memory/MemoryLoginItem.h"
#include "platform/Updater/memory/ScriptedUpdater.h"
#include "platform/WindowActivation/memory/RecordingWindowActivation.h"
#include "tests/app/Onboarding/ui/OnboardingScene.h"
#include "tests/support/FakeVault.h"
#include "tests/support/Screenshot.h"

using namespace quillmar;

namespace {

QWidget* focused()
{
    return QApplication::focusWidget();
}

// The focused widget as a failure message names it.
QByteArray focusName()
{
    const QWidget* widget = focused();
    return widget ? QByteArray(widget->metaObject()->className()) + ' ' + widget->objectName().toUtf8()
                  : QByteArrayLiteral("nothing");
}

bool focusWithin(const QWidget* area)
{
    return focused() && area && (focused() == area || area->isAncestorOf(focused()));
}

// Presses `key` where the keyboard is.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : focused();
    QTest::keyClick(target ? target : QApplication::activeWindow(), key, modifiers);
}

void type(const QString& text)
{
    QTest::keyClicks(focused(), text);
}

// Tab until `wanted` holds, at most `presses` times.
bool tabUntil(const std::function<bool()>& wanted, int presses = 30)
{
    for (int i = 0; i < presses && !wanted(); ++i) {
        press(Qt::Key_Tab);
    }
    return wanted();
}

} // namespace

// The first hour by keyboard alone, in the main window as the program composes it over the demo's web
// service: from nobody signed in to an item added, found, opened, edited and the vault locked and
// unlocked, sending nothing but keys. Each step checks where the keyboard is.
class TestKeyboardWalk : public QObject {
    Q_OBJECT

    std::unique_ptr<test::OnboardingScene> m_scene;
    platform::ScriptedUpdater m_updater;
    platform::MemoryLoginItem m_loginItem;
    platform::RecordingWindowActivation m_activation;
    platform::MemoryClipboard m_clipboard;
    std::unique_ptr<Pasteboard> m_pasteboard;
    std::unique_ptr<QuillmarApp> m_app;
    std::unique_ptr<CheckForUpdatesViewModel> m_updates;
    std::unique_ptr<WindowRegistry> m_windows;
    std::unique_ptr<SceneHost> m_host;
    QPointer<MainWindow> m_window;
    QTemporaryDir m_files;

    MainSplitView* splitView() const { return m_window ? m_window->findChild<MainSplitView*>() : nullptr; }
    PasswordListView* list() const
    {
        MainSplitView* view = splitView();
        auto* column = view ? qobject_cast<PasswordListColumn*>(view->listContent()) : nullptr;
        return column ? column->listView() : nullptr;
    }
    std::shared_ptr<VaultObject> shownItem() const
    {
        MainSplitView* view = splitView();
        return view ? view->model()->shownObject() : nullptr;
    }
    // Whether the list shows an item, or one of that title when one is given.
    bool listsAnItem(const QString& title = QString()) const
    {
        const PasswordListView* shown = list();
        if (!shown) {
            return false;
        }
        const PasswordListRows& rows = shown->adapter()->rows();
        for (qsizetype row = 0; row < rows.size(); ++row) {
            const auto item = rows.objectAt(row);
            if (item && (title.isNull() || item->title() == title)) {
                return true;
            }
        }
        return false;
    }

    // Opens the File menu with Alt+F and goes Down to `item`, which Return chooses; the sheet it opens.
    SheetHost* fromFileMenu(MenuItem item)
    {
        press(Qt::Key_F, Qt::AltModifier);
        if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); })) {
            return nullptr;
        }
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* wanted = m_window->menus()->action(item);
        for (int i = 0; i < 12 && menu->activeAction() != wanted; ++i) {
            press(Qt::Key_Down);
        }
        if (menu->activeAction() != wanted) {
            return nullptr;
        }
        test::saveScreenshot(*m_window, u"walk-file-menu.png"_qs);
        press(Qt::Key_Return);
        SheetHost* sheet = nullptr;
        if (!QTest::qWaitFor([&sheet, this] { return (sheet = frontSheet()) != nullptr; }, 20000)) {
            return nullptr;
        }
        return sheet;
    }

    static bool writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }

    // The sheet in front, once it has the keyboard.
    SheetHost* frontSheet() const
    {
        auto* sheet = qobject_cast<SheetHost*>(QApplication::activeWindow());
        return sheet && focusWithin(sheet) ? sheet : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_scene = std::make_unique<test::OnboardingScene>(test::OnboardingScene::VaultSessions::real);
        // Sharing checks the recipient's key against the service's own, which the demo's fake holds.
        m_scene->container->overrideInstance(ServiceKeys::signedKeyCheck,
            std::make_shared<SignedKeyCheck>([] { return std::optional(test::FakeVault::servicePublicKey()); }));
        m_pasteboard = std::make_unique<Pasteboard>(m_clipboard);
        m_updater.setCanCheckForUpdates(false);
        m_app = std::make_unique<QuillmarApp>(
            quillmarAppServices(*m_scene->container), m_updater, m_loginItem, std::function<void()>());
        m_updates = std::make_unique<CheckForUpdatesViewModel>(m_updater);
        m_windows = std::make_unique<WindowRegistry>(m_activation, NotificationCenter::defaultCenter());
        m_host.reset(new SceneHost { .container = *m_scene->container,
            .appManager = *m_scene->appManager,
            .app = *m_app,
            .updates = *m_updates,
            .windows = *m_windows,
            .center = NotificationCenter::defaultCenter(),
            .tracker = m_scene->tracker,
            .urlOpener = m_scene->urlOpener,
            .pasteboard = *m_pasteboard,
            .clipboard = m_clipboard });
        m_windows->setContentBuilder(WindowIds::settings, [this](const QVariant& value) {
            return SettingsScene::contentBuilder(settingsSceneServices(*m_host, m_loginItem))(value);
        });
        m_windows->setContentBuilder(
            WindowIds::main, MainWindowScene::contentBuilder(mainWindowSceneServices(*m_host)));
    }

    void cleanup()
    {
        if (m_app) {
            m_app->userStore().logoutAll();
        }
        m_windows.reset();
        m_updates.reset();
        m_app.reset();
        m_host.reset();
        m_scene.reset();
    }

    void theFirstHourByKeyboardAlone()
    {
        const test::DemoSeed::Person person = m_scene->demo->seed().fresh;
        m_window = qobject_cast<MainWindow*>(m_windows->openWindow(WindowIds::main.toString(), {}));
        QVERIFY(m_window);
        QApplication::setActiveWindow(m_window);
        QVERIFY(QTest::qWaitForWindowActive(m_window));

        // Sign in: the address, Return, the password, Return, then the keyless start by Tab and Space.
        LoginView* login = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (login = m_window->findChild<LoginView*>()) && focused() == login->emailField(), 20000);
        type(person.email);
        press(Qt::Key_Return);
        LoginPasswordView* password = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (password = m_window->findChild<LoginPasswordView*>()) && focused() == password->passwordField(), 20000);
        type(person.password);
        press(Qt::Key_Return);
        ChooseFobOrQuillmarGoView* keyType = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (keyType = m_window->findChild<ChooseFobOrQuillmarGoView*>()) && keyType->isVisible(), 20000);
        QVERIFY2(tabUntil([keyType] { return focused() == keyType->keylessButton(); }), focusName());
        press(Qt::Key_Space);
        // A new vault key pair is made on a worker thread: slow on a loaded machine.
        QTRY_VERIFY_WITH_TIMEOUT(splitView() && splitView()->isVisible(), 90000);
        QTRY_VERIFY2(focusWithin(m_window), focusName());
        test::saveScreenshot(*m_window, u"walk-signed-in.png"_qs);

        // Add an item: Ctrl+N opens the sheet on its title; Tab to the user name and the password;
        // Return saves.
        press(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY2(frontSheet() && focused()->objectName() == u"titleField"_qs, focusName());
        SheetHost* addSheet = frontSheet();
        QPointer<SheetHost> addAlive(addSheet);
        type(u"Bakery"_qs);
        QVERIFY2(
            tabUntil([addSheet] { return addSheet->findChild<QWidget*>(u"usernameView"_qs)->isAncestorOf(focused()); }),
            focusName());
        type(u"baker"_qs);
        QVERIFY2(tabUntil([] { return focused()->objectName() == u"secretField"_qs; }), focusName());
        type(u"flour-and-water"_qs);
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!addAlive, 20000);
        QTRY_VERIFY2(focusWithin(m_window), focusName());

        // Find it: Ctrl+F is the search field; Down goes into the results, Return opens the first.
        press(Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(focused(), splitView()->toolbar()->searchField());
        type(u"bak"_qs);
        press(Qt::Key_Down);
        QCOMPARE(focused(), list()->itemView());
        test::saveScreenshot(*m_window, u"walk-search-down.png"_qs);
        press(Qt::Key_Return);
        QTRY_VERIFY(shownItem() && shownItem()->title() == u"Bakery"_qs);
        QCOMPARE(focused(), list()->itemView());
        QCOMPARE(shownItem()->username(), u"baker"_qs);

        // Edit it: Ctrl+E opens the edit sheet; a new user name, Return saves from the password.
        press(Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY2(frontSheet(), focusName());
        SheetHost* editSheet = frontSheet();
        QPointer<SheetHost> editAlive(editSheet);
        QVERIFY2(tabUntil([editSheet] {
            return editSheet->findChild<QWidget*>(u"usernameView"_qs)->isAncestorOf(focused());
        }),
            focusName());
        press(Qt::Key_A, Qt::ControlModifier);
        type(u"head.baker"_qs);
        // Return in the user name moves on to the password, where Return saves.
        press(Qt::Key_Return);
        QVERIFY2(focused()->objectName() == u"secretField"_qs, focusName());
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!editAlive, 20000);
        QTRY_VERIFY2(focusWithin(m_window), focusName());
        QTRY_COMPARE_WITH_TIMEOUT(shownItem()->username(), u"head.baker"_qs, 20000);

        // Share it: Ctrl+S opens the share sheet; the other account's address and Return share it. In the
        // item's "Shared with" rows, Space opens the permission menu, Up goes to "Remove", Return asks,
        // and Return there keeps the share.
        const QString other = m_scene->demo->seed().vaulted.email;
        press(Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY2(frontSheet(), focusName());
        SheetHost* shareSheet = frontSheet();
        QPointer<SheetHost> shareAlive(shareSheet);
        QVERIFY2(tabUntil([] { return focused()->objectName() == u"email"_qs; }), focusName());
        type(other);
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!shareAlive, 30000);
        QTRY_VERIFY2(focusWithin(m_window), focusName());
        EditShareVaultView* row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = m_window->findChild<EditShareVaultView*>()) && row->isVisible(), 30000);
        QVERIFY2(tabUntil([row] {
            return focused()->objectName() == u"permissionLevelMenu"_qs && row->isAncestorOf(focused());
        }),
            focusName());
        // The menu runs its own event loop until it closes: its keys are sent from inside that loop.
        QString chosen;
        QTimer::singleShot(0, this, [&chosen] {
            auto* permissions = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (int i = 0; permissions && i < 8
                 && !(permissions->activeAction() && permissions->activeAction()->text() == u"Remove"_qs);
                 ++i) {
                press(Qt::Key_Up);
            }
            chosen = permissions && permissions->activeAction() ? permissions->activeAction()->text() : QString();
            press(Qt::Key_Return);
        });
        press(Qt::Key_Space);
        QCOMPARE(chosen, u"Remove"_qs);
        QMessageBox* confirmation = nullptr;
        QTRY_VERIFY((confirmation = m_window->findChild<QMessageBox*>(u"stopSharingConfirmation"_qs))
            && QApplication::activeWindow() == confirmation);
        QPointer<QMessageBox> confirmationAlive(confirmation);
        QCOMPARE(focused(), confirmation->button(QMessageBox::Cancel));
        press(Qt::Key_Return);
        QTRY_VERIFY(!confirmationAlive || !confirmationAlive->isVisible());
        QVERIFY(m_window->findChild<EditShareVaultView*>());
        // What the window manager does when a window closes: the one under it is active again.
        QApplication::setActiveWindow(m_window);
        QTRY_VERIFY2(focusWithin(m_window), focusName());

        // Import through the File menu, which Alt+F opens: Down to "Import...", Return; Space on "Select
        // file" opens the chooser, where the file's path and Return choose it; the summary says what
        // came in.
        const QString file = m_files.filePath(u"passwords.csv"_qs);
        QVERIFY(writeFile(file, "title,url,username,password\nShop,https://shop.example,cy,pw\n"));
        SheetHost* importSheet = fromFileMenu(MenuItem::importPasswords);
        QVERIFY2(importSheet, focusName());
        QPointer<SheetHost> importAlive(importSheet);
        QVERIFY2(tabUntil([] { return focused()->objectName() == u"selectFileButton"_qs; }), focusName());
        press(Qt::Key_Space);
        QTRY_VERIFY2(QApplication::activeWindow() && QApplication::activeWindow()->objectName() == u"openFileDialog"_qs,
            focusName());
        type(file);
        press(Qt::Key_Return);
        QLabel* total = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (total = importSheet->findChild<QLabel*>(u"totalText"_qs)) && total->isVisible(), 30000);
        QCOMPARE(total->text(), u"1 passwords found in the file."_qs);
        QTRY_VERIFY2(focusWithin(importSheet), focusName());
        test::saveScreenshot(*m_window, u"walk-import-summary.png"_qs);
        press(Qt::Key_Return);
        QTRY_VERIFY(!importAlive);

        // Export at once, also from the File menu, while the vault is read again after the import: the
        // account's password, Return, then where to save and Return. The file holds what was imported.
        SheetHost* exportSheet = fromFileMenu(MenuItem::exportPasswords);
        QVERIFY2(exportSheet, focusName());
        QPointer<SheetHost> exportAlive(exportSheet);
        QTRY_VERIFY2(focused()->objectName() == u"passwordField"_qs, focusName());
        type(person.password);
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(
            QApplication::activeWindow() && QApplication::activeWindow()->objectName() == u"saveFileDialog"_qs, 30000);
        type(m_files.filePath(u"exported.csv"_qs));
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!exportAlive, 30000);
        QFile exported(m_files.filePath(u"exported.csv"_qs));
        QVERIFY(exported.open(QIODevice::ReadOnly));
        QVERIFY(exported.readAll().contains("https://shop.example"));
        QApplication::setActiveWindow(m_window);
        QTRY_VERIFY2(focusWithin(m_window), focusName());
        // With the search cleared, the list shows the imported item too.
        press(Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(focused(), splitView()->toolbar()->searchField());
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Backspace);
        QTRY_VERIFY_WITH_TIMEOUT(listsAnItem(u"Shop"_qs), 30000);

        // Settings through F10, which opens the first menu, Down to "Settings..." and Return; the window
        // has the keyboard, Escape closes it and the keyboard is back in the main window.
        press(Qt::Key_F10);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* application = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (int i = 0;
             i < 8 && !(application->activeAction() && application->activeAction()->objectName() == u"settings"_qs);
             ++i) {
            press(Qt::Key_Down);
        }
        test::saveScreenshot(*m_window, u"walk-f10-menu.png"_qs);
        press(Qt::Key_Return);
        QPointer<QWidget> settings;
        QTRY_VERIFY((settings = m_windows->window(WindowIds::settings.toString())) && settings->isVisible());
        QTRY_VERIFY2(focusWithin(settings), focusName());
        press(Qt::Key_Escape);
        QTRY_VERIFY(!settings);
        // What the window manager does when a window closes: the one under it is active again.
        QApplication::setActiveWindow(m_window);
        QTRY_VERIFY2(focusWithin(m_window), focusName());

        // Lock with Ctrl+L: the gate asks for the account's password, which Return unlocks.
        press(Qt::Key_L, Qt::ControlModifier);
        QTRY_VERIFY2(focused() && focused()->objectName() == u"gatePasswordField"_qs, focusName());
        type(person.password);
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(list() && list()->isVisible(), 30000);
        QTRY_VERIFY2(focusWithin(m_window), focusName());
        QTRY_VERIFY_WITH_TIMEOUT(listsAnItem(), 30000);
    }
};

QTEST_MAIN(TestKeyboardWalk)
#include "TestKeyboardWalk.moc"
