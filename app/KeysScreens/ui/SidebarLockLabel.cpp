#include "app/KeysScreens/ui/SidebarLockLabel.h"

#include <QHBoxLayout>
#include <QLabel>

#include "app/KeysScreens/KeysScreensKeys.h"
#include "app/KeysScreens/ui/LockableLabel.h"
#include "app/Proximity/GeoFenceMonitorKeys.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/KeyDevices/Lock.h"
#include "core/KeyDevices/KeyChanges.h"

namespace quillmar {

SidebarLockLabel::SidebarLockLabel(std::shared_ptr<Lock> lock, KeysScreensServices services, QWidget* parent)
    : QWidget(parent)
    , m_lock(std::move(lock))
    , m_services(std::move(services))
    , m_icon(new QLabel(this))
    , m_label(new LockableLabel(m_lock->name(), m_lock->statusLabel(), this))
{
    setObjectName(QStringLiteral("sidebarLockLabel"));
    m_icon->setObjectName(QStringLiteral("sidebarLockIcon"));
    const int side = rawValue(TextStyle::title3) + 9;
    m_icon->setFixedSize(side, side);
    m_icon->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_icon);
    layout->addWidget(m_label, 1);
    KeyChanges::onLockChanged(*m_lock, this, [this] { refresh(); });
    if (m_services.userStore) {
        connect(m_services.userStore.get(), &UserStore::usersChanged, this, &SidebarLockLabel::refresh);
    }
    if (m_services.center) {
        for (const QStringView name :
            { KeysScreensNotifications::allKeysEnabled, GeoFenceMonitorKeys::didUpdateRegion }) {
            m_observations.push_back(
                m_services.center->observe(name.toString(), this, [this](const Notification&) { refresh(); }));
        }
    }
    refresh();
}

void SidebarLockLabel::refresh()
{
    const bool disabled = m_services.allKeysDisabled() || m_services.outsideSafeRegions();
    m_shown = KeyLabelRules::sidebarLockLabel(KeyLabelRules::LockFacts::of(*m_lock), disabled);
    m_label->setName(m_lock->name());
    m_label->setStatus(m_shown.status);
    setAccessibleName(m_lock->name());
    setAccessibleDescription(m_shown.status);
    const int side = m_icon->width();
    m_icon->setPixmap(
        IconRegistry::symbol(m_shown.symbol, QSize(side, side), colorOf(ColorName::primary), devicePixelRatioF()));
}

} // namespace quillmar
