#include "app/Sharing/ui/PermissionLevelMenu.h"

#include <QMenu>
#include <QStyleOptionMenuItem>

#include "core/DesignKit/ColorName.h"

namespace quillmar {

namespace {

// The entries' menu: an entry marked destructive ("Remove") is drawn in red, except while it is the
// highlighted one, which keeps the highlight's own text colour to read on it.
class EntriesMenu : public QMenu {
public:
    using QMenu::QMenu;

    static constexpr const char* DestructiveProperty = "destructive";

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override
    {
        QMenu::initStyleOption(option, action);
        if (action && action->property(DestructiveProperty).toBool()) {
            for (QPalette::ColorRole role : { QPalette::Text, QPalette::WindowText, QPalette::ButtonText }) {
                option->palette.setColor(role, colorOf(ColorName::red));
            }
        }
    }
};

} // namespace

PermissionLevelMenu::PermissionLevelMenu(VaultUser::PermissionOptions permission, bool showDeleteMenu, QWidget* parent)
    : QToolButton(parent)
    , m_permission(permission)
    // Without a parent: the caller's style sheet for the label (its colour) would otherwise reach the
    // entries and paint them all alike, "Remove" included.
    , m_menu(new EntriesMenu)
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
        QAction* remove
            = m_menu->addAction(tr("Remove"), this, [this] { choose(VaultUser::PermissionOptions::dunked); });
        remove->setProperty(EntriesMenu::DestructiveProperty, true);
    }
    setMenu(m_menu);
}

PermissionLevelMenu::~PermissionLevelMenu()
{
    delete m_menu;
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
