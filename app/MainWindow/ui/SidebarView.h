#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "app/KeysScreens/KeysScreensServices.h"
#include "app/MainWindow/SidebarItem.h"
#include "app/MainWindow/TileSet.h"
#include "core/Account/SidebarTileKind.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace quillmar {

namespace platform {
class SettingsStore;
} // namespace platform

class AppManager;
class MainMenu;
class User;

// The main window's first column: the account menu on top, then the user's sidebar tiles in
// the user's order: plain rows for the password lists and the "Keys" and "Locks" groups, each listing
// the user's keys or locks and ending with its "Add Key" or "Add Lock" button. The tile set is taken
// once, when the sidebar is made; the groups follow the user's keys and locks as they change. The
// groups' open state is kept in the standard suite for every window and account. Each key and lock
// shows as its label: its picture, its name and its live status. The selection
// belongs to the window: it sets it here and hears the user's choices through `selectionChanged`.
class SidebarView : public QWidget {
    Q_OBJECT

public:
    // `keys` serves the key and lock labels of the two groups.
    SidebarView(std::shared_ptr<User> user, AppManager& appManager,
        std::shared_ptr<platform::SettingsStore> standardDefaults, KeysScreensServices keys = {},
        QWidget* parent = nullptr);
    ~SidebarView() override;

    const std::optional<SidebarItem>& selection() const { return m_selection; }
    // Selects the row of an equal item (none when there is none); announces nothing.
    void setSelection(const std::optional<SidebarItem>& selection);

    MainMenu* accountMenu() const { return m_accountMenu; }
    const TileSet<SidebarTileKind>& sidebarItems() const { return m_sidebarItems; }
    QTreeWidget* list() const { return m_list; }

Q_SIGNALS:
    void selectionChanged(const std::optional<quillmar::SidebarItem>& selection);

private:
    void build();
    void fillKeys();
    void fillLocks();
    QTreeWidgetItem* addRow(QTreeWidgetItem* parent, const SidebarItem& item, const QString& symbol);
    // A key's or lock's row drawn by its label; the row keeps the name as its text for lookups.
    void setLabel(QTreeWidgetItem* row, QWidget* label);
    QPushButton* addButton(QTreeWidgetItem* group, const QString& title);
    void clearGroup(QTreeWidgetItem* group);
    void showSelection();
    void rowSelected();
    // Tells the key and lock labels whether their rows are selected, so their text reads on it.
    void markSelectedLabels();

    std::shared_ptr<User> m_user;
    QPointer<AppManager> m_appManager;
    std::shared_ptr<platform::SettingsStore> m_standardDefaults;
    KeysScreensServices m_keys;
    TileSet<SidebarTileKind> m_sidebarItems;
    std::optional<SidebarItem> m_selection;
    QVBoxLayout* m_layout;
    MainMenu* m_accountMenu;
    QTreeWidget* m_list;
    QTreeWidgetItem* m_keysGroup = nullptr;
    QTreeWidgetItem* m_locksGroup = nullptr;
    QObject* m_keyWatch = nullptr;
    std::vector<std::pair<QTreeWidgetItem*, SidebarItem>> m_rows;
    bool m_updating = false;
};

} // namespace quillmar
