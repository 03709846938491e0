#include "app/KeysScreens/ui/SidebarLockLabel.h"

#include <QHBoxLayout>

#include "app/KeysScreens/KeysScreensKeys.h"
#include "app/KeysScreens/ui/KeysScreensWidgets.h"
#include "app/KeysScreens/ui/LockableLabel.h"
#include "app/Proximity/GeoFenceMonitorKeys.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/NotificationObservation.h"
#include "core/DesignKit/ui/CenteringLabel.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/KeyDevices/Lock.h"
#include "core/KeyDevices/KeyChanges.h"

namespace quillmar {

SidebarLockLabel::SidebarLockLabel(std::shared_ptr<Lock> lock, KeysScreensServices services, QWidget* parent)
    : QWidget(parent)
    , m_lock(std::move(lock))
    , m_services(std::move(services))
    , m_label(new LockableLabel(m_lock->name(), m_lock->statusLabel()))
    , m_centering(
          new CenteringLabel(CenteringLabel::IconPainter(), KeysScreensWidgets::sidebarPictureSide(), m_label, this))
{
    setObjectName(QStringLiteral("sidebarLockLabel"));
    m_centering->iconView()->setMinimumHeight(KeysScreensWidgets::sidebarPictureSide());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_centering);
    KeyChanges::onLockChanged(*m_lock, this, [this] { refresh(); });
    if (m_services.userStore) {
        connect(m_services.userStore.get(), &UserStore::usersChanged, this, &SidebarLockLabel::refresh);
    }
    if (m_services.center) {
        for (const QStringView name :
            { KeysScreensNotifications::allKeysEnabled, GeoFenceMonitorKeys::didUpdateRegion }) {
            NotificationObservation::onReceive(
                *m_services.center, name.toString(), this, [this](const Notification&) { refresh(); });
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
    m_centering->setIconPainter([this, symbol = m_shown.symbol](const QColor& colour) {
        return IconRegistry::symbol(symbol,
            QSize(KeysScreensWidgets::sidebarPictureSide(), KeysScreensWidgets::sidebarPictureSide()), colour,
            devicePixelRatioF());
    });
}

} // namespace quillmar
