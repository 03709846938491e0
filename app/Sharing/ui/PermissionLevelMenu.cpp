#include "app/Sharing/ui/PermissionLevelMenu.h"

#include <QMenu>

namespace quillmar {

PermissionLevelMenu::PermissionLevelMenu(VaultUser::PermissionOptions permission, bool showDeleteMenu, QWidget* parent)
    : QToolButton(parent)
    , m_permission(permission)
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("permissionLevelMenu"));
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    using Level = VaultUser::PermissionLevel;
    for (Level level : { Level::user, Level::viewer, Level::editor, Level::admin }) {
        const VaultUser::PermissionOptions value = VaultUser::permissionOption(level);
        m_menu->addAction(VaultUser::description(level), this, [this, value] { choose(value); });
    }
    if (showDeleteMenu) {
        m_menu->addSeparator();
        m_menu->addAction(tr("Remove"), this, [this] { choose(VaultUser::PermissionOptions::dunked); });
    }
    setMenu(m_menu);
}

void PermissionLevelMenu::choose(VaultUser::PermissionOptions permission)
{
    if (permission == m_permission) {
        return;
    }
    m_permission = permission;
    Q_EMIT permissionChanged(permission);
}

} // namespace quillmar
