#include "app/MainWindow/ui/MainMenu.h"

#include <QMenu>
#include <QPainter>

#include "app/Shell/AppManager.h"
#include "app/Shell/ShellKeys.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/Foundation/NotificationCenter.h"

namespace quillmar {

MainMenu::MainMenu(Context context, UserStore& userStore, AppManager& appManager, QWidget* parent)
    : QToolButton(parent)
    , m_context(context)
    , m_userStore(&userStore)
    , m_appManager(&appManager)
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("mainMenu"));
    setAccessibleName(tr("Accounts"));
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    // The pop-up's arrow at the far end of the row, level with the name.
    setStyleSheet(QStringLiteral("QToolButton { text-align: left; padding: 2px 18px 2px 4px; }"
                                 "QToolButton::menu-indicator { subcontrol-origin: padding;"
                                 " subcontrol-position: center right; right: 4px; }"));
    setMenu(m_menu);
    m_menu->setObjectName(QStringLiteral("mainMenuItems"));
    connect(m_menu, &QMenu::aboutToShow, this, &MainMenu::rebuildMenu);
    // The store announces a change before making it: read it once it is made (and never while an
    // entry of the menu is still handling its click).
    connect(&userStore, &UserStore::aboutToChange, this, &MainMenu::refresh, Qt::QueuedConnection);
    connect(&userStore, &UserStore::usersChanged, this, &MainMenu::refresh);
    refresh();
}

void MainMenu::refresh()
{
    refreshLabel();
    rebuildMenu();
}

MainMenu::~MainMenu() = default;

// The account's symbol in two colours: the person in the primary colour and, while a group-share
// request waits, a badge over its lower trailing corner in red.
QPixmap MainMenu::accountSymbol(bool badged, qreal devicePixelRatio)
{
    const QSize size(18, 18);
    QPixmap symbol = IconRegistry::symbol(
        QStringLiteral("person.crop.circle"), size, colorOf(ColorName::primary), devicePixelRatio);
    if (!badged) {
        return symbol;
    }
    QPainter painter(&symbol);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(size.width() - 8.0, size.height() - 8.0, 8.0, 8.0);
    // A clear ring keeps the badge apart from the person under it.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(badge.adjusted(-1.5, -1.5, 1.5, 1.5));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBrush(colorOf(ColorName::red));
    painter.drawEllipse(badge);
    return symbol;
}

void MainMenu::refreshLabel()
{
    delete m_labelWatch;
    const std::shared_ptr<User> active = m_userStore ? m_userStore->activeUser() : nullptr;
    if (!active) {
        setText(tr("Accounts"));
        setIcon({});
        setToolTip({});
        return;
    }
    const bool badged = active->groupShareRequest().has_value();
    setText(active->name());
    setToolTip(active->email());
    setIcon(QIcon(accountSymbol(badged, devicePixelRatioF())));
    m_labelWatch = new QObject(this);
    connect(active.get(), &User::groupShareRequestChanged, m_labelWatch, [this] { refreshLabel(); });
}

void MainMenu::rebuildMenu()
{
    m_menu->clear();
    if (!m_userStore) {
        return;
    }
    for (const std::shared_ptr<User>& user : m_userStore->users()) {
        QAction* entry = m_menu->addAction(user->name());
        entry->setCheckable(true);
        entry->setChecked(m_userStore->isActiveUser(*user));
        const std::weak_ptr<User> chosen = user;
        connect(entry, &QAction::triggered, this, [this, chosen] {
            const std::shared_ptr<User> picked = chosen.lock();
            if (!picked || !m_userStore) {
                return;
            }
            m_userStore->setActiveUser(picked->id());
            NotificationCenter::defaultCenter().post(ShellNotifications::activeUserChanged.toString(), picked.get());
        });
    }
    if (m_context != Context::app) {
        return;
    }
    m_menu->addSeparator();
    QAction* manage = m_menu->addAction(tr("Manage Accounts..."));
    manage->setObjectName(QStringLiteral("manageAccounts"));
    connect(manage, &QAction::triggered, this, [this] {
        if (m_appManager) {
            // The flow is chosen before the sheet shows: it reads the type when it is built.
            m_appManager->openOnboarding(OnboardingType::manageAccounts());
        }
    });
}

} // namespace quillmar
