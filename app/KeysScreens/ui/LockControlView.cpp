#include "app/KeysScreens/ui/LockControlView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/KeysScreens/ui/KeysScreensWidgets.h"
#include "app/KeysScreens/ui/LockControlToggle.h"
#include "app/Shell/AppManager.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/IconSize.h"
#include "core/DesignKit/ui/IconRegistry.h"

namespace quillmar {

LockControlView::LockControlView(
    std::shared_ptr<User> user, AppManager& appManager, KeysScreensServices services, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_appManager(appManager)
    , m_services(std::move(services))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("lockControlView"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (m_services.userStore) {
        connect(m_services.userStore.get(), &UserStore::usersChanged, this, &LockControlView::rebuild);
    }
    connect(m_user.get(), &User::locksChanged, this, &LockControlView::rebuild);
    rebuild();
}

void LockControlView::rebuild()
{
    const bool anyLock = m_services.userStore && m_services.userStore->hasAnyLock();
    if (m_content && anyLock == m_showsToggle) {
        return;
    }
    m_showsToggle = anyLock;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    if (anyLock) {
        m_content = new LockControlToggle(m_user, m_services);
    } else {
        m_content = new QWidget;
        m_content->setObjectName(QStringLiteral("noLocks"));
        auto* row = new QHBoxLayout(m_content);
        row->setContentsMargins(0, 0, 0, 0);
        auto* symbol = new QLabel;
        const int side = rawValue(IconSize::sidebar);
        symbol->setPixmap(IconRegistry::symbol(
            QStringLiteral("circle.dotted"), QSize(side, side), colorOf(ColorName::primary), devicePixelRatioF()));
        auto* title = new QLabel(QStringLiteral("No Locks"));
        title->setObjectName(QStringLiteral("noLocksTitle"));
        auto* add = new QPushButton(QStringLiteral("Add Lock"));
        add->setObjectName(QStringLiteral("addLockButton"));
        add->setAccessibleName(QStringLiteral("Add Lock"));
        KeysScreensWidgets::pressOnReturn(add);
        connect(add, &QPushButton::clicked, this,
            [this] { m_appManager.openOnboarding(OnboardingType::addLock(m_user->email())); });
        row->addWidget(symbol);
        row->addWidget(title);
        row->addStretch(1);
        row->addWidget(add);
    }
    m_layout->addWidget(m_content);
}

} // namespace quillmar
