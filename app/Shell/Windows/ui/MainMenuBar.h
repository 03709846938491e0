#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include "app/Shell/MenuItem.h"
#include "app/Shell/MenuRules.h"

class QAction;
class QMainWindow;
class QMenu;

namespace quillmar {

class AppManager;
class CheckForUpdatesViewModel;
class NotificationCenter;
class PasswordMenuCommands;
class QuillmarApp;
class WindowOpener;

namespace platform {
class UrlOpener;
}

// The main window's menu bar: the application's items in the desktop's usual menus, each posting
// its notification, setting application state or calling the user store. Which items exist and
// which are enabled is `MenuRules`' answer, applied again whenever one of its inputs changes.
class MainMenuBar : public QObject {
    Q_OBJECT

public:
    MainMenuBar(QMainWindow& window, QuillmarApp& app, AppManager& appManager, CheckForUpdatesViewModel& updates,
        WindowOpener& opener, platform::UrlOpener& urlOpener, NotificationCenter& center);

    QAction* action(MenuItem item) const { return m_actions.value(item); }
    QAction* quitAction() const { return m_quit; }
    QMenu* accountsMenu() const { return m_accounts; }
    QMenu* editMenu() const { return m_edit; }
    // The password commands at the end of the Edit menu; whoever knows the selected item sets it.
    PasswordMenuCommands* passwordCommands() const { return m_passwordCommands; }
    MenuRules::Inputs inputs() const;

protected:
    // A text field keeps the keys that edit its text (Delete, Ctrl+Backspace) from the menu's
    // shortcuts, which otherwise work wherever the focus is; every window of the application takes the
    // application's commands (Settings, Lock, Quit, Add Password, Import, Export, Close Window) as it
    // shows, so their keys work in it too.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* add(QMenu* menu, MenuItem item, std::function<void()> effect);
    void addStandardEditItems(QMenu& menu);
    void post(QStringView name);
    void apply();
    void rebuildAccounts();
    // Enabling follows the active user's vault opening and closing.
    void followActiveUser();

    QuillmarApp& m_app;
    AppManager& m_appManager;
    CheckForUpdatesViewModel& m_updates;
    NotificationCenter& m_center;
    QHash<MenuItem, QAction*> m_actions;
    QMenu* m_accounts = nullptr;
    QMenu* m_edit = nullptr;
    PasswordMenuCommands* m_passwordCommands = nullptr;
    QAction* m_cleanupSeparator = nullptr;
    QAction* m_quit = nullptr;
    QList<QAction*> m_applicationCommands;
    QMetaObject::Connection m_activeUserAuthentication;
};

} // namespace quillmar
