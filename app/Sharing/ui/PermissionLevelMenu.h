#pragma once

#include <QToolButton>

#include "core/Vault/VaultUser.h"

class QMenu;

namespace quillmar {

// The pull-down that picks a recipient's permission: "User", "Viewer", "Editor", "Admin", and with the
// remove entry, after a divider, "Remove" (no permission). The label is the caller's. A pick that
// changes the value announces it; picking the value already held does nothing.
class PermissionLevelMenu : public QToolButton {
    Q_OBJECT

public:
    explicit PermissionLevelMenu(
        VaultUser::PermissionOptions permission, bool showDeleteMenu = false, QWidget* parent = nullptr);
    ~PermissionLevelMenu() override;

    VaultUser::PermissionOptions permission() const { return m_permission; }
    // Sets the value without announcing it.
    void setPermission(VaultUser::PermissionOptions permission) { m_permission = permission; }
    // The entries' menu, for tests and the accessibility tree.
    QMenu* entries() const { return m_menu; }

Q_SIGNALS:
    // After the value changed by a pick.
    void permissionChanged(VaultUser::PermissionOptions permission);

private:
    void choose(VaultUser::PermissionOptions permission);

    VaultUser::PermissionOptions m_permission;
    QMenu* m_menu;
};

} // namespace quillmar
