#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QToolBar>

#include "core/Foundation/LivePointer.h"

class QAction;
class QLineEdit;
class QMainWindow;
class QMenu;
class QToolButton;

namespace quillmar {

class MainPasswordListViewModel;
class NotificationCenter;
class VaultObject;

namespace platform {
class SettingsStore;
}

// The main window's two toolbars over the list model: "key" (the sidebar toggle only) for no
// selection or a key, "password" for everything else: add, sort menu, edit, share, the "…" menu
// and the search field. Only one stands in the window at a time, and only while the split view
// does: `detach` takes it away and shows the window's title again, so no edit, share or delete
// stands over a locked vault. The buttons post the password commands; the sort menu writes
// "SortOption"; the search field writes the model's search text. Every button takes the Tab focus,
// as the toolbar's only keyboard route (Space presses it or opens its menu).
class MainToolbar : public QObject {
    Q_OBJECT

public:
    MainToolbar(MainPasswordListViewModel* model, std::shared_ptr<platform::SettingsStore> standardDefaults,
        NotificationCenter& center, QObject* parent = nullptr);
    ~MainToolbar() override;

    // Places the toolbar that fits the selection in `window` (and hides its title when it is the
    // password toolbar).
    void attach(QMainWindow* window);
    void detach();
    // Re-chooses the toolbar and the title, and enables the item buttons for the selected item.
    void update();

    QToolBar* passwordToolbar() const { return m_passwordToolbar; }
    QToolBar* keyToolbar() const { return m_keyToolbar; }
    QLineEdit* searchField() const { return m_search; }
    QMenu* sortMenu() const { return m_sortMenu; }
    QMenu* passwordMenu() const { return m_passwordMenu; }
    QAction* addAction() const { return m_add; }
    QAction* editAction() const { return m_edit; }
    QAction* shareAction() const { return m_share; }
    QAction* deleteAction() const { return m_delete; }
    QToolButton* sortButton() const { return m_sortButton; }
    QToolButton* moreButton() const { return m_moreButton; }
    QAction* toggleSidebarAction() const { return m_toggleSidebar; }

    void focusSearch();
    // The toolbar that stands in the window now; none while detached.
    QToolBar* shownToolbar() const;
    // Every control of both toolbars that Tab stops at: the buttons and the search field.
    QList<QWidget*> tabStops() const;

Q_SIGNALS:
    void toggleSidebarRequested();

private:
    QToolBar* makeToolbar(const QString& identifier);
    void buildPasswordToolbar();
    void checkStoredSortOption();
    void post(QStringView name, bool withItem);

    MainPasswordListViewModel* m_model;
    std::shared_ptr<platform::SettingsStore> m_defaults;
    NotificationCenter& m_center;
    LivePointer<QMainWindow> m_window;
    QString m_windowTitle;
    QPointer<QToolBar> m_passwordToolbar;
    QPointer<QToolBar> m_keyToolbar;
    QLineEdit* m_search = nullptr;
    QMenu* m_sortMenu = nullptr;
    QMenu* m_passwordMenu = nullptr;
    QAction* m_add = nullptr;
    QAction* m_edit = nullptr;
    QAction* m_share = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_toggleSidebar = nullptr;
    QToolButton* m_sortButton = nullptr;
    QToolButton* m_moreButton = nullptr;
};

} // namespace quillmar
