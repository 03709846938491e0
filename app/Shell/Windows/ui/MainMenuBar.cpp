#include "app/Shell/Windows/ui/MainMenuBar.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/MainWindow/PasswordMenuCommands.h"
#include "app/Shell/AppManager.h"
#include "app/Shell/CheckForUpdatesViewModel.h"
#include "app/Shell/QuillmarApp.h"
#include "app/Shell/ShellKeys.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ui/WindowOpener.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/WebLinks.h"
#include "platform/UrlOpener/UrlOpener.h"

namespace quillmar {

namespace {

// The desktop's keys for a standard item, and `fallback` with them where the desktop names none of
// its own (a plain X11 session has no key for settings, where GNOME's applications take Ctrl+,).
QList<QKeySequence> withFallback(QKeySequence::StandardKey standard, const QKeySequence& fallback)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
    if (!keys.contains(fallback)) {
        keys.append(fallback);
    }
    return keys;
}

} // namespace

MainMenuBar::MainMenuBar(QMainWindow& window, QuillmarApp& app, AppManager& appManager,
    CheckForUpdatesViewModel& updates, WindowOpener& opener, platform::UrlOpener& urlOpener, NotificationCenter& center)
    : QObject(&window)
    , m_app(app)
    , m_appManager(appManager)
    , m_updates(updates)
    , m_center(center)
{
    QMenuBar* bar = window.menuBar();
    UserStore& store = app.userStore();

    // Each menu's title has its mnemonic (Alt and the letter opens it); F10 opens the first, as on
    // the rest of this desktop.
    QMenu* application = bar->addMenu(tr("&Quillmar"));
    add(application, MenuItem::about, [&opener] { opener.openWindow(WindowIds::about.toString()); });
    application->addSeparator();
    QAction* settings = application->addAction(tr("Settings..."));
    settings->setObjectName(QStringLiteral("settings"));
    settings->setShortcuts(withFallback(QKeySequence::Preferences, QKeySequence(Qt::CTRL | Qt::Key_Comma)));
    connect(settings, &QAction::triggered, this, [&opener] { opener.openWindow(WindowIds::settings.toString()); });
    add(application, MenuItem::checkForUpdates, [this] { m_updates.checkForUpdates(); });
    QAction* lock = add(application, MenuItem::lockQuillmar, [&store] { store.lockApp(); });
    lock->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    m_cleanupSeparator = application->addSeparator();
    add(application, MenuItem::cleanupPreviousVersion, [this] { post(ShellNotifications::showUninstaller); });
    application->addSeparator();
    m_quit = application->addAction(tr("Quit Quillmar"));
    m_quit->setObjectName(QStringLiteral("quit"));
    m_quit->setShortcuts(withFallback(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
    connect(m_quit, &QAction::triggered, qApp, &QApplication::quit);

    QMenu* file = bar->addMenu(tr("&File"));
    QAction* addPassword = add(file, MenuItem::addPassword, [this] { post(ShellNotifications::addPassword); });
    addPassword->setShortcuts(withFallback(QKeySequence::New, QKeySequence(Qt::CTRL | Qt::Key_N)));
    add(file, MenuItem::addKey, [this, &store] {
        if (const std::shared_ptr<User> user = store.activeUser()) {
            m_appManager.openOnboarding(OnboardingType::addKey(user->email()));
        }
    });
    file->addSeparator();
    add(file, MenuItem::manageAccounts, [this] { m_appManager.openOnboarding(OnboardingType::manageAccounts()); });
    file->addSeparator();
    // A shortcut or a menu left open may outlive the state that enabled the item: ask again.
    QAction* importPasswords = add(file, MenuItem::importPasswords, [this] {
        if (MenuRules::allows(MenuItem::importPasswords, inputs())) {
            m_app.setShowImporter(true);
        }
    });
    QAction* exportPasswords = add(file, MenuItem::exportPasswords, [this] {
        if (MenuRules::allows(MenuItem::exportPasswords, inputs())) {
            m_app.setShowExporter(true);
        }
    });
    file->addSeparator();
    QAction* close = file->addAction(tr("Close Window"));
    close->setObjectName(QStringLiteral("closeWindow"));
    close->setShortcuts(withFallback(QKeySequence::Close, QKeySequence(Qt::CTRL | Qt::Key_W)));
    // The window the keys were pressed in, which holds the keyboard: a sheet closes as its close
    // button closes it (through its Cancel, which may ask first); the main window's close ends the
    // application. Chosen from the menu, the main window is the active one.
    connect(close, &QAction::triggered, &window, [&window] {
        QWidget* focused = QApplication::focusWidget();
        QWidget* active = focused ? focused->window() : QApplication::activeWindow();
        (active ? active : &window)->close();
    });

    // The application's commands answer their keys wherever the keyboard is: in the main window, in
    // a sheet over it (which blocks the window and its menu bar), and in every other window of the
    // application (settings, the log). Each window is handed them as it shows (see eventFilter).
    m_applicationCommands = { settings, lock, m_quit, addPassword, importPasswords, exportPasswords, close };
    for (QAction* command : std::as_const(m_applicationCommands)) {
        command->setShortcutContext(Qt::ApplicationShortcut);
    }

    m_edit = bar->addMenu(tr("&Edit"));
    addStandardEditItems(*m_edit);
    // The password commands follow the standard items; the main window publishes its selected item
    // into them.
    m_passwordCommands = new PasswordMenuCommands(
        center, [&store] { return store.hasAnyUser(); }, this);
    m_edit->addSeparator();
    m_edit->addActions(m_passwordCommands->actions());
    qApp->installEventFilter(this);

    QMenu* view = bar->addMenu(tr("&View"));
    add(view, MenuItem::allPasswords, [this] {
        post(ShellNotifications::allPasswords);
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    add(view, MenuItem::favorites, [this] {
        post(ShellNotifications::favorites);
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));
    add(view, MenuItem::sharedPasswords, [this] {
        post(ShellNotifications::shared);
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_3));

    m_accounts = bar->addMenu(u'&' + enumText(MenuItem::accounts));
    m_accounts->menuAction()->setObjectName(QStringLiteral("accounts"));
    m_actions.insert(MenuItem::accounts, m_accounts->menuAction());

    QMenu* help = bar->addMenu(tr("&Help"));
    add(help, MenuItem::help, [&urlOpener] { BannerView::openAddress(urlOpener, WebLinks::supportURL()); });

    auto* openMenus = new QAction(&window);
    openMenus->setObjectName(QStringLiteral("openMenuBar"));
    openMenus->setShortcut(QKeySequence(Qt::Key_F10));
    window.addAction(openMenus);
    connect(
        openMenus, &QAction::triggered, bar, [bar, application] { bar->setActiveAction(application->menuAction()); });

    connect(&store, &UserStore::usersChanged, this, [this] {
        rebuildAccounts();
        followActiveUser();
        apply();
    });
    connect(
        &store, &UserStore::aboutToChange, this,
        [this] {
            rebuildAccounts();
            followActiveUser();
            apply();
        },
        Qt::QueuedConnection);
    connect(&app, &QuillmarApp::showImporterChanged, this, &MainMenuBar::apply);
    connect(&app, &QuillmarApp::showExporterChanged, this, &MainMenuBar::apply);
    connect(&app, &QuillmarApp::oldAppUninstalledChanged, this, &MainMenuBar::apply);
    connect(&updates, &CheckForUpdatesViewModel::canCheckForUpdatesChanged, this, &MainMenuBar::apply);
    rebuildAccounts();
    followActiveUser();
    apply();
}

void MainMenuBar::followActiveUser()
{
    disconnect(m_activeUserAuthentication);
    if (const std::shared_ptr<User> active = m_app.userStore().activeUser()) {
        m_activeUserAuthentication
            = connect(active.get(), &User::authenticationStateChanged, this, &MainMenuBar::apply);
    }
}

namespace {

bool editsText(const QObject* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        return !line->isReadOnly();
    }
    if (const auto* text = qobject_cast<const QTextEdit*>(widget)) {
        return !text->isReadOnly();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        return !plain->isReadOnly();
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) {
        return !spin->isReadOnly();
    }
    return false;
}

// A window of the application's own (a main window, dialog or sheet), not a pop-up, whose menu would
// list the actions it is given.
bool takesApplicationCommands(const QWidget& window)
{
    const Qt::WindowType type = window.windowType();
    return (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet)
        && window.contextMenuPolicy() != Qt::ActionsContextMenu;
}

} // namespace

bool MainMenuBar::eventFilter(QObject* watched, QEvent* event)
{
    // A shortcut answers only while a widget it belongs to is in a window that is not blocked by a
    // modal one: every window of the application takes the application's commands as it shows.
    if (event->type() == QEvent::Show) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow() && takesApplicationCommands(*widget)) {
            widget->addActions(m_applicationCommands);
        }
    }
    // Before a shortcut fires, the focused widget is asked whether it wants the key itself. A line
    // edit takes Ctrl+Backspace as "delete the word" yet leaves it to a shortcut of the same chord,
    // so the fields are answered for here.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool editingChord = key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Backspace)
            || key->keyCombination() == QKeyCombination(Qt::NoModifier, Qt::Key_Delete);
        if (editingChord && editsText(watched)) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QAction* MainMenuBar::add(QMenu* menu, MenuItem item, std::function<void()> effect)
{
    QAction* action = menu->addAction(enumText(item));
    action->setObjectName(QString::number(rawValue(item)));
    // Shortcuts work wherever the focus is in the window, as menu commands do.
    action->setShortcutContext(Qt::ApplicationShortcut);
    connect(action, &QAction::triggered, this, [effect = std::move(effect)] { effect(); });
    m_actions.insert(item, action);
    return action;
}

// The text-editing items act on the focused text field, through the slots Qt's editors share.
void MainMenuBar::addStandardEditItems(QMenu& menu)
{
    const std::pair<QString, QKeySequence::StandardKey> items[] = {
        { tr("Undo"), QKeySequence::Undo },
        { tr("Redo"), QKeySequence::Redo },
        { tr("Cut"), QKeySequence::Cut },
        { tr("Copy"), QKeySequence::Copy },
        { tr("Paste"), QKeySequence::Paste },
        { tr("Select All"), QKeySequence::SelectAll },
    };
    const char* const slots[] = { "undo", "redo", "cut", "copy", "paste", "selectAll" };
    for (std::size_t i = 0; i < std::size(items); ++i) {
        if (i == 2) {
            menu.addSeparator();
        }
        QAction* action = menu.addAction(items[i].first);
        action->setShortcut(items[i].second);
        const QByteArray slot(slots[i]);
        connect(action, &QAction::triggered, this, [slot] {
            if (QWidget* focused = QApplication::focusWidget()) {
                QMetaObject::invokeMethod(focused, slot.constData());
            }
        });
    }
}

void MainMenuBar::post(QStringView name)
{
    m_center.post(name.toString());
}

MenuRules::Inputs MainMenuBar::inputs() const
{
    UserStore& store = m_app.userStore();
    const std::shared_ptr<User> active = store.activeUser();
    return { store.hasAnyUser(), store.hasMultipleUsers(), active && active->authenticated(), m_app.showImporter(),
        m_app.showExporter(), m_app.oldAppUninstalled(), m_updates.canCheckForUpdates() };
}

void MainMenuBar::apply()
{
    m_passwordCommands->refresh();
    const MenuRules::Inputs now = inputs();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const MenuRules::State state = MenuRules::state(it.key(), now);
        it.value()->setVisible(state.present);
        it.value()->setEnabled(state.enabled);
    }
    m_cleanupSeparator->setVisible(MenuRules::state(MenuItem::cleanupPreviousVersion, now).present);
}

// The accounts menu lists the signed-in users; choosing one makes it the active user.
void MainMenuBar::rebuildAccounts()
{
    m_accounts->clear();
    UserStore& store = m_app.userStore();
    const std::shared_ptr<User> active = store.activeUser();
    const QList<std::shared_ptr<User>>& users = store.users();
    for (qsizetype i = 0; i < users.size(); ++i) {
        const std::shared_ptr<User>& user = users.at(i);
        QAction* entry = m_accounts->addAction(user->name() + QStringLiteral(" (") + user->email() + u')');
        entry->setObjectName(QStringLiteral("account") + QString::number(i + 1));
        entry->setCheckable(true);
        entry->setChecked(active && active->id() == user->id());
        // One key each for the first nine; a tenth account would need two keys at once.
        if (i < 9) {
            entry->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key(Qt::Key_1 + i)));
            entry->setShortcutContext(Qt::ApplicationShortcut);
        }
        const UserId id = user->id();
        // Choosing an entry only makes it active; unchecking the active one keeps it active. The
        // toolbar's account menu is the one that announces the change.
        connect(entry, &QAction::triggered, this, [this, &store, id, entry] {
            store.setActiveUser(id);
            entry->setChecked(true);
        });
    }
}

} // namespace quillmar
