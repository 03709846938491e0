#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMetaEnum>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/Composition/ui/SceneServices.h"
#include "app/ImportExport/ImportPasswordViewModel.h"
#include "app/ImportExport/ui/ImportPasswordView.h"
#include "app/MainWindow/ui/ContentSheets.h"
#include "app/MainWindow/ui/ItemDetailPane.h"
#include "app/MainWindow/ui/MainSplitView.h"
#include "app/MainWindow/ui/MainToolbar.h"
#include "app/MainWindow/ui/PasswordListColumn.h"
#include "app/Shell/CheckForUpdatesViewModel.h"
#include "app/Shell/MenuItem.h"
#include "app/Shell/QuillmarApp.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/Windows/ui/MainMenuBar.h"
#include "app/Shell/Windows/ui/MainWindow.h"
#include "app/Shell/ui/WindowRegistry.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/Pasteboard.h"
#include "core/PasswordScreens/OneTimeCodeText.h"
#include "core/PasswordScreens/PasswordListAdapter.h"
#include "core/PasswordScreens/ui/PasswordListView.h"
#include "core/Vault/VaultObject.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"
#include "platform/LoginItem/memory/MemoryLoginItem.h"
#include "platform/Updater/memory/ScriptedUpdater.h"
#include "platform/WindowActivation/memory/RecordingWindowActivation.h"
#include "tests/app/Onboarding/ui/OnboardingScene.h"

using namespace quillmar;

namespace {

// One object as a screen reader reads it.
struct Spoken {
    QString name;
    QString description;
    QString value;
    QAccessible::Role role = QAccessible::NoRole;
    QAccessible::State state;
    // The object behind it, for a failure's message.
    QString object;
    // Whether it passes the focus on to another widget (a container to its content, a text box's
    // viewport back to the box), which Qt reports as its own.
    bool proxied = false;
    // Whether an object under it holds the focus: a container whose current child has it (a table
    // and its cell) reports it too, on the one line down to where the keyboard is.
    bool holdingBelow = false;
};

// What a place must say: an object of this role and name (a name ending in "*" starts so), and where
// given, its state.
struct Said {
    QString name;
    QAccessible::Role role = QAccessible::NoRole;
    std::optional<bool> checked = std::nullopt;
    std::optional<bool> expanded = std::nullopt;
};

QString roleName(QAccessible::Role role)
{
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

QString heardAs(const Spoken& spoken)
{
    QString text = roleName(spoken.role) + u" \"" + spoken.name + u'"';
    if (!spoken.object.isEmpty()) {
        text += u" (" + spoken.object + u')';
    }
    if (spoken.state.focused) {
        text += u" [focused]"_qs;
    }
    if (spoken.state.checkable || spoken.state.checked) {
        text += spoken.state.checked ? u" [checked]"_qs : u" [not checked]"_qs;
    }
    if (spoken.state.expandable) {
        text += spoken.state.expanded ? u" [expanded]"_qs : u" [collapsed]"_qs;
    }
    return text;
}

bool holdsFocus(const Spoken& spoken)
{
    return spoken.state.focused && !spoken.proxied && !spoken.holdingBelow;
}

// The tree under `node` as a screen reader walks it: what shows, through the interfaces' children.
// Whether it or an object under it holds the focus.
bool walk(QAccessibleInterface* node, QList<Spoken>& spoken, int depth = 0)
{
    if (!node || !node->isValid() || depth > 64) {
        return false;
    }
    const QAccessible::State state = node->state();
    if (state.invisible) {
        return false;
    }
    const QObject* object = node->object();
    const qsizetype at = spoken.size();
    const auto* widget = object && object->isWidgetType() ? static_cast<const QWidget*>(object) : nullptr;
    spoken.append({ node->text(QAccessible::Name).trimmed(), node->text(QAccessible::Description),
        node->text(QAccessible::Value), node->role(), state,
        object ? QString::fromLatin1(object->metaObject()->className()) + u'#' + object->objectName() : QString(),
        widget && widget->focusProxy() });
    bool below = false;
    for (int i = 0; i < node->childCount(); ++i) {
        below = walk(node->child(i), spoken, depth + 1) || below;
    }
    spoken[at].holdingBelow = below;
    return below || holdsFocus(spoken[at]);
}

bool says(const QList<Spoken>& spoken, const Said& said)
{
    return std::any_of(spoken.cbegin(), spoken.cend(), [&said](const Spoken& each) {
        const bool named
            = said.name.endsWith(u'*') ? each.name.startsWith(said.name.chopped(1)) : each.name == said.name;
        return named && each.role == said.role
            && (!said.checked || (each.state.checkable && bool(each.state.checked) == *said.checked))
            && (!said.expanded
                || (each.state.expandable && !each.state.checkable && bool(each.state.expanded) == *said.expanded));
    });
}

QWidget* walkFocus()
{
    return QApplication::focusWidget();
}

QString walkFocusName()
{
    const QWidget* focus = walkFocus();
    return focus ? QString::fromLatin1(focus->metaObject()->className()) + u'#' + focus->objectName() + u" in "
            + QString::fromLatin1(focus->window()->metaObject()->className())
                 : u"nothing"_qs;
}

void walkPress(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : walkFocus();
    QTest::keyClick(target ? target : QApplication::activeWindow(), key, modifiers);
}

} // namespace

Q_DECLARE_METATYPE(Said)

// What a screen reader is told in each place of the first hour, read through Qt's accessibility
// interface as the desktop's bridge reads it: the demo's vaulted account signed in on this computer,
// the main window over its vault as the program composes it, and from there an item's edit sheet, the
// import summary, the export sheet, Settings and the pairing screens of "Add Key...", each in its
// real host and reached as a user reaches it. Each place says what its table row names; every
// control that takes the focus has a name, exactly one object has the focus, and no item's password
// or one-time code is in any name, description or value.
class TestAccessibilityWalk : public QObject {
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
    // Every secret a name must not hold: the items' passwords, the account's, the imported file's.
    QStringList m_secrets;
    // The items with a one-time code, whose code a name must not hold either.
    QList<CredOTPAuth> m_codes;

    MainSplitView* splitView() const { return m_window ? m_window->findChild<MainSplitView*>() : nullptr; }
    PasswordListView* list() const
    {
        MainSplitView* view = splitView();
        auto* column = view ? qobject_cast<PasswordListColumn*>(view->listContent()) : nullptr;
        return column ? column->listView() : nullptr;
    }

    // The sheet in front, once the keyboard is in it.
    static SheetHost* frontSheet()
    {
        auto* sheet = qobject_cast<SheetHost*>(QApplication::activeWindow());
        return sheet && walkFocus() && sheet->isAncestorOf(walkFocus()) ? sheet : nullptr;
    }

    SheetHost* awaitSheet() const
    {
        SheetHost* sheet = nullptr;
        return QTest::qWaitFor([&sheet] { return (sheet = frontSheet()) != nullptr; }, 20000) ? sheet : nullptr;
    }

    SheetHost* fromFileMenu(MenuItem item)
    {
        m_window->menus()->action(item)->trigger();
        return awaitSheet();
    }

    // Where each place is reached, as a user reaches it; the window it lies in.
    QWidget* open(const QString& place)
    {
        // As the vault opened: no item shown yet, the detail column empty.
        if (place == u"nothing open") {
            return splitView()->findChild<ItemDetailPane*>() ? nullptr : m_window.data();
        }
        if (place == u"main window") {
            // The first item opened from the list, where the keyboard stays.
            walkPress(Qt::Key_F, Qt::ControlModifier);
            if (!QTest::qWaitFor([this] { return walkFocus() == splitView()->toolbar()->searchField(); })) {
                return nullptr;
            }
            walkPress(Qt::Key_Down);
            walkPress(Qt::Key_Return);
            const auto shown
                = [this] { return splitView()->findChild<ItemDetailPane*>() && walkFocus() == list()->itemView(); };
            if (!QTest::qWaitFor(shown, 20000)) {
                return nullptr;
            }
            // Down the list to an item with a one-time code, whose row shows the code.
            const auto withCode = [this, shown] {
                const std::shared_ptr<VaultObject> item = splitView()->model()->shownObject();
                return item && item->OTPAuth() && shown();
            };
            for (int i = 0; i < 8 && !withCode(); ++i) {
                walkPress(Qt::Key_Down);
            }
            return QTest::qWaitFor(withCode) ? m_window.data() : nullptr;
        }
        if (place == u"sidebar's Add Key") {
            // Tab from the sidebar's first control: its list, then the buttons under its groups.
            m_window->findChild<QWidget*>(u"mainMenu"_qs)->setFocus(Qt::TabFocusReason);
            for (int i = 0; i < 6 && walkFocus()->objectName() != u"addKeyButton"_qs; ++i) {
                walkPress(Qt::Key_Tab);
            }
            return walkFocus()->objectName() == u"addKeyButton"_qs ? m_window.data() : nullptr;
        }
        if (place == u"search") {
            walkPress(Qt::Key_F, Qt::ControlModifier);
            if (!QTest::qWaitFor([this] { return walkFocus() == splitView()->toolbar()->searchField(); })) {
                return nullptr;
            }
            QTest::keyClicks(walkFocus(), u"bank"_qs);
            return m_window.data();
        }
        if (place == u"edit sheet") {
            if (!open(u"main window"_qs)) {
                return nullptr;
            }
            walkPress(Qt::Key_E, Qt::ControlModifier);
            SheetHost* sheet = awaitSheet();
            // On to the note, a text box whose viewport reports the focus it passes back to the box.
            for (int i = 0; sheet && i < 20 && walkFocus()->objectName() != u"noteEditor"_qs; ++i) {
                walkPress(Qt::Key_Tab);
            }
            return sheet && walkFocus()->objectName() == u"noteEditor"_qs ? sheet : nullptr;
        }
        if (place == u"import summary") {
            const QString file = m_files.filePath(u"passwords.csv"_qs);
            QFile csv(file);
            if (!csv.open(QIODevice::WriteOnly)
                || csv.write("title,url,username,password\nShop,https://shop.example,cy,Import-Secret-1\nJunk,,,\n"
                             "mail.example.com,https://mail.example.com,ann.lee,Demo-Password-1\n")
                    < 0) {
                return nullptr;
            }
            csv.close();
            SheetHost* sheet = fromFileMenu(MenuItem::importPasswords);
            if (!sheet) {
                return nullptr;
            }
            sheet->findChild<QPushButton*>(u"selectFileButton"_qs)->setFocus(Qt::TabFocusReason);
            walkPress(Qt::Key_Space);
            QFileDialog* chooser = nullptr;
            if (!QTest::qWaitFor([&] {
                    chooser = sheet->findChild<QFileDialog*>(u"openFileDialog"_qs);
                    return chooser && QApplication::activeWindow() == chooser;
                })) {
                return nullptr;
            }
            QTest::keyClicks(walkFocus(), file);
            walkPress(Qt::Key_Return);
            const auto& model = *sheet->findChild<ImportPasswordView*>()->viewModel();
            const bool imported = QTest::qWaitFor(
                [&model] { return std::holds_alternative<ImportPasswordViewModel::Imported>(model.state()); }, 30000);
            if (!imported || !QTest::qWaitFor([sheet] { return frontSheet() == sheet; })) {
                return nullptr;
            }
            // The first group opened, its entries gone through and left for the next group.
            auto* group = qobject_cast<QAbstractButton*>(walkFocus());
            if (!group || group->objectName() != u"entryGroup"_qs) {
                return nullptr;
            }
            walkPress(Qt::Key_Space);
            walkPress(Qt::Key_Tab);
            if (walkFocus()->objectName() != u"entryTable"_qs) {
                return nullptr;
            }
            walkPress(Qt::Key_Down);
            walkPress(Qt::Key_Tab);
            return walkFocus()->objectName() == u"entryGroup"_qs && walkFocus() != group ? sheet : nullptr;
        }
        if (place == u"export sheet") {
            return fromFileMenu(MenuItem::exportPasswords);
        }
        if (place == u"settings" || place == u"settings, extension") {
            QWidget* settings = m_windows->openWindow(WindowIds::settings.toString(), {});
            QApplication::setActiveWindow(settings);
            if (!QTest::qWaitForWindowActive(settings)
                || !QTest::qWaitFor([settings] { return walkFocus() && settings->isAncestorOf(walkFocus()); })) {
                return nullptr;
            }
            if (place == u"settings, extension") {
                // The window opens with the keyboard on its tab bar, where Right takes the next tab.
                auto* tabs = settings->findChild<QTabWidget*>(u"settingsTabs"_qs);
                if (walkFocus() != tabs->tabBar()) {
                    return nullptr;
                }
                walkPress(Qt::Key_Right);
                if (!QTest::qWaitFor([tabs] { return tabs->currentIndex() == 1; })) {
                    return nullptr;
                }
            }
            return settings;
        }
        if (place == u"add key" || place == u"pairing instructions" || place == u"pairing search") {
            m_window->menus()->action(MenuItem::addKey)->trigger();
            SheetHost* sheet = awaitSheet();
            // "Add Key" asks for the account's password first.
            if (!sheet || !QTest::qWaitFor([sheet] {
                    auto* field = qobject_cast<QLineEdit*>(walkFocus());
                    return field && field->echoMode() == QLineEdit::Password && sheet->isAncestorOf(field);
                })) {
                return nullptr;
            }
            if (place == u"add key") {
                return sheet;
            }
            QTest::keyClicks(walkFocus(), m_scene->demo->seed().vaulted.password);
            walkPress(Qt::Key_Return);
            QPushButton* fob = nullptr;
            if (!QTest::qWaitFor(
                    [&] {
                        fob = sheet->findChild<QPushButton*>(u"chooseFob"_qs);
                        return fob && fob->isVisible();
                    },
                    20000)) {
                return nullptr;
            }
            fob->setFocus(Qt::TabFocusReason);
            walkPress(Qt::Key_Space);
            QPushButton* search = nullptr;
            if (!QTest::qWaitFor([&] {
                    search = sheet->findChild<QPushButton*>(u"search"_qs);
                    return search && search->isVisible() && walkFocus() && sheet->isAncestorOf(walkFocus());
                })) {
                return nullptr;
            }
            if (place == u"pairing search") {
                search->setFocus(Qt::TabFocusReason);
                walkPress(Qt::Key_Return);
                if (!QTest::qWaitFor([sheet] {
                        QWidget* scanning = sheet->findChild<QWidget*>(u"scanningKeyView"_qs);
                        return scanning && scanning->isVisible();
                    })) {
                    return nullptr;
                }
            }
            return sheet;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_scene = std::make_unique<test::OnboardingScene>(test::OnboardingScene::VaultSessions::real);
        // The demo's vaulted account as a finished sign-in leaves it on this computer: the main window
        // opens on its vault.
        m_scene->demo->storeSignedInUser(m_scene->container->resolve(ServiceKeys::keychain));
        m_scene->users().syncUsers();
        const test::DemoSeed::Person& person = m_scene->demo->seed().vaulted;
        m_scene->users().setActiveUser(person.userId);
        m_secrets = { person.password, u"Import-Secret-1"_qs };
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

        m_window = qobject_cast<MainWindow*>(m_windows->openWindow(WindowIds::main.toString(), {}));
        QVERIFY(m_window);
        QApplication::setActiveWindow(m_window);
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        // The vault opens once the account's password is confirmed, as the gate asks.
        QTRY_VERIFY_WITH_TIMEOUT(walkFocus() && walkFocus()->objectName() == u"gatePasswordField"_qs, 20000);
        QTest::keyClicks(walkFocus(), person.password);
        walkPress(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(list() && list()->isVisible() && list()->adapter()->rows().size() > 3, 30000);
        const PasswordListRows& rows = list()->adapter()->rows();
        for (qsizetype row = 0; row < rows.size(); ++row) {
            const VaultObject* item = rows.objectAt(row);
            if (item && !item->password().isEmpty()) {
                m_secrets.append(item->password());
            }
            if (const std::optional<CredOTPAuth> code = item ? item->OTPAuth() : std::nullopt) {
                m_codes.append(*code);
            }
        }
    }

    // Each place is left as a user leaves it, so the next starts from the main window.
    void cleanup()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* sheet = qobject_cast<SheetHost*>(window); sheet && sheet->isVisible()) {
                sheet->dismiss();
            }
        }
        if (QPointer<QWidget> settings = m_windows->window(WindowIds::settings.toString())) {
            settings->close();
            QTRY_VERIFY(!settings);
        }
        if (MainSplitView* view = splitView()) {
            view->toolbar()->searchField()->clear();
        }
        QApplication::setActiveWindow(m_window);
        QTRY_VERIFY(walkFocus() && m_window->isAncestorOf(walkFocus()));
    }

    void cleanupTestCase()
    {
        m_window.clear();
        m_windows.reset();
        m_updates.reset();
        m_app.reset();
        m_host.reset();
        m_scene.reset();
    }

    void eachPlaceSaysWhatItShows_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QList<Said>>("said");
        using R = QAccessible::Role;
        // The rows share the window, which each leaves as it found it: this one comes first.
        QTest::newRow("nothing open") << u"nothing open"_qs
                                      << QList<Said> {
                                             { u"Quillmar"_qs, R::Window },
                                             { u"Accounts"_qs, R::ButtonMenu },
                                         };
        // The demo's items are all at example.com: their rows differ by user name and website.
        QTest::newRow("main window") << u"main window"_qs
                                     << QList<Said> {
                                            { u"Quillmar"_qs, R::Window },
                                            { u"E"_qs, R::Heading },
                                            { u"example.com, ann.lee"_qs, R::ListItem },
                                            { u"username, ann.lee"_qs, R::Button },
                                            { u"password, hidden"_qs, R::Button },
                                            { u"website, https://*"_qs, R::Button },
                                            { u"Copy one-time password"_qs, R::Button },
                                            { u"Favorite"_qs, R::CheckBox, false },
                                            { u"All Passwords"_qs, R::TreeItem },
                                            { u"Add Key"_qs, R::TreeItem },
                                            { u"Add Lock"_qs, R::TreeItem },
                                            { u"Demo Fob, Searching"_qs, R::TreeItem },
                                            { u"Keys"_qs, R::TreeItem, std::nullopt, true },
                                        };
        // A row a button draws: the button has the focus, and a reader walking the tree finds it there.
        QTest::newRow("sidebar's Add Key") << u"sidebar's Add Key"_qs
                                           << QList<Said> {
                                                  { u"Add Key"_qs, R::TreeItem },
                                                  { u"Add Key"_qs, R::Button },
                                              };
        QTest::newRow("search") << u"search"_qs
                                << QList<Said> {
                                       { u"Search"_qs, R::EditableText },
                                       { u"Clear Search"_qs, R::Button },
                                   };
        QTest::newRow("edit sheet") << u"edit sheet"_qs
                                    << QList<Said> {
                                           { u"Edit Password"_qs, R::Dialog },
                                           { u"password"_qs, R::EditableText },
                                           { u"note"_qs, R::EditableText },
                                       };
        QTest::newRow("import summary") << u"import summary"_qs
                                        << QList<Said> {
                                               { u"Import completed"_qs, R::Dialog },
                                               { u"Import completed, 1 passwords imported."_qs, R::Client },
                                               { u"1 passwords skipped."_qs, R::Button, std::nullopt, true },
                                               { u"1 passwords skipped."_qs, R::Table },
                                               { u"1 duplicated passwords found."_qs, R::Button, std::nullopt, false },
                                               { u"1 passwords imported."_qs, R::Button, std::nullopt, false },
                                           };
        QTest::newRow("export sheet") << u"export sheet"_qs
                                      << QList<Said> {
                                             { u"Export Passwords"_qs, R::Dialog },
                                             { u"Password"_qs, R::EditableText },
                                             { u"Export Passwords"_qs, R::Button },
                                         };
        QTest::newRow("settings") << u"settings"_qs
                                  << QList<Said> {
                                         { u"Settings"_qs, R::Window },
                                         { u"General"_qs, R::PageTab },
                                         { u"Auto-lock, 1 minute"_qs, R::ComboBox },
                                         { u"Start at login"_qs, R::CheckBox },
                                         { u"General"_qs, R::PageTabList },
                                     };
        QTest::newRow("settings, extension") << u"settings, extension"_qs
                                             << QList<Said> {
                                                    { u"Download Chrome Extension"_qs, R::Button },
                                                    { u"Download Firefox Extension"_qs, R::Button },
                                                    { u"Setup Safari Extension"_qs, R::Button },
                                                };
        // The first page shows its heading and no title in the header: the sheet is named by the heading.
        QTest::newRow("add key") << u"add key"_qs
                                 << QList<Said> {
                                        { u"Add Key"_qs, R::Dialog },
                                        { u"Password"_qs, R::EditableText },
                                    };
        QTest::newRow("pairing instructions") << u"pairing instructions"_qs
                                              << QList<Said> {
                                                     { u"Pairing Instruction"_qs, R::Dialog },
                                                     { u"Search"_qs, R::Button },
                                                 };
        // Nothing found yet: the keyboard waits on the header, not on the page.
        QTest::newRow("pairing search") << u"pairing search"_qs
                                        << QList<Said> {
                                               { u"Searching Quillmar"_qs, R::Dialog },
                                               { u"Back"_qs, R::Button },
                                           };
    }

    void eachPlaceSaysWhatItShows()
    {
        QFETCH(QString, place);
        QFETCH(QList<Said>, said);
        QWidget* window = open(place);
        QVERIFY2(window, qPrintable(u"not reached; the focus: "_qs + walkFocusName()));
        QList<Spoken> spoken;
        walk(QAccessible::queryAccessibleInterface(window), spoken);
        QStringList heard;
        for (const Spoken& each : std::as_const(spoken)) {
            heard.append(heardAs(each));
        }
        const QString all = heard.join(u"\n"_qs);
        for (const Said& wanted : std::as_const(said)) {
            QVERIFY2(says(spoken, wanted),
                qPrintable(roleName(wanted.role) + u" \"" + wanted.name + u"\" not said; heard:\n" + all));
        }
        QStringList secrets = m_secrets;
        for (const CredOTPAuth& code : std::as_const(m_codes)) {
            if (const std::optional<OneTimePassword> now = OneTimeCodeText::current(code, Clock::system())) {
                secrets.append(now->code);
            }
        }
        QStringList nameless;
        QStringList holdingFocus;
        for (const Spoken& each : std::as_const(spoken)) {
            if (each.state.focusable && !each.state.disabled && each.name.isEmpty()) {
                nameless.append(heardAs(each));
            }
            if (holdsFocus(each)) {
                holdingFocus.append(heardAs(each));
                QVERIFY2(!each.name.isEmpty(), qPrintable(heardAs(each) + u" has the focus and no name"));
            }
            for (const QString& secret : std::as_const(secrets)) {
                QVERIFY2(
                    !each.name.contains(secret) && !each.description.contains(secret) && !each.value.contains(secret),
                    qPrintable(heardAs(each) + u" says a password"));
            }
        }
        QVERIFY2(nameless.isEmpty(), qPrintable(u"focusable without a name:\n"_qs + nameless.join(u'\n')));
        QVERIFY2(holdingFocus.size() == 1,
            qPrintable(u"objects with the focus:\n"_qs + holdingFocus.join(u'\n') + u"\nheard:\n" + all));
    }
};

QTEST_MAIN(TestAccessibilityWalk)
#include "TestAccessibilityWalk.moc"
