#include "app/Proximity/GeoFenceMonitor.h"

#include "app/Proximity/GeoFenceMonitorKeys.h"
#include "app/Proximity/RegionStateBox.h"
#include "base/QMLogger.h"
#include "core/Foundation/KeychainStorage.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/VaultSessions/SharedSuiteFlags.h"
#include "platform/Location/LocationMonitor.h"

namespace quillmar {

namespace {

// The saved regions; a missing item is no regions, an unreadable one is logged and read as none.
QList<GeofenceRegion> savedGeofenceRegions(std::shared_ptr<platform::Keychain> keychain)
{
    const KeychainStorage<QList<GeofenceRegion>> regionsInKeyChain(
        std::move(keychain), KeychainStorageKey { GeoFenceMonitorKeys::regionsItem.toString() });
    try {
        return regionsInKeyChain.read().value_or(QList<GeofenceRegion>());
    } catch (const std::exception& error) {
        QMLogger::tethering().error(u"Could not read the saved geofence regions: %{public}@", { error });
        return {};
    }
}

GeofenceStatus geofenceStatusOf(platform::RegionState state)
{
    switch (state) {
    case platform::RegionState::inside:
        return GeofenceStatus::inside;
    case platform::RegionState::outside:
        return GeofenceStatus::outside;
    case platform::RegionState::unknown:
        break;
    }
    return GeofenceStatus::notSet;
}

} // namespace

GeoFenceMonitor::GeoFenceMonitor(std::shared_ptr<platform::Keychain> keychain,
    std::unique_ptr<platform::LocationMonitor> manager, NotificationCenter& notifications,
    std::shared_ptr<SharedSuiteFlags> flags, QObject* parent)
    : QObject(parent)
    , m_manager(std::move(manager))
    , m_notifications(notifications)
    , m_flags(std::move(flags))
{
    const QList<GeofenceRegion> saved = savedGeofenceRegions(std::move(keychain));
    using platform::LocationMonitor;
    using platform::RegionState;
    connect(m_manager.get(), &LocationMonitor::regionEntered, this,
        [this](const QString& identifier) { updateState(RegionState::inside, identifier); });
    connect(m_manager.get(), &LocationMonitor::regionExited, this,
        [this](const QString& identifier) { updateState(RegionState::outside, identifier); });
    connect(m_manager.get(), &LocationMonitor::regionStateDetermined, this,
        [this](const QString& identifier, RegionState state) { updateState(state, identifier); });
    connect(m_manager.get(), &LocationMonitor::monitoringFailed, this,
        [](const QString& message) { QMLogger::tethering().error(u"Location manager did fail: %@", { message }); });
    connect(m_manager.get(), &LocationMonitor::authorizationChanged, this, &GeoFenceMonitor::authorizationChanged);
    m_monitoredRegions = saved;
}

GeoFenceMonitor::~GeoFenceMonitor() = default;

platform::RegionState GeoFenceMonitor::regionState(const QList<GeofenceRegion>& regions)
{
    if (regions.isEmpty()) {
        return platform::RegionState::unknown;
    }
    const bool anyInside = std::any_of(regions.cbegin(), regions.cend(),
        [](const GeofenceRegion& region) { return region.state == platform::RegionState::inside; });
    return anyInside ? platform::RegionState::inside : platform::RegionState::outside;
}

bool GeoFenceMonitor::isOutsideSafeRegions(const QList<GeofenceRegion>& regions)
{
    bool anyOutside = false;
    for (const GeofenceRegion& region : regions) {
        if (region.state == platform::RegionState::inside) {
            return false;
        }
        anyOutside = anyOutside || region.state == platform::RegionState::outside;
    }
    return anyOutside;
}

void GeoFenceMonitor::updateState(platform::RegionState state, const QString& identifier)
{
    QList<GeofenceRegion> regions = m_monitoredRegions;
    for (GeofenceRegion& region : regions) {
        if (region.identifierText() == identifier) {
            region.state = state;
            QMLogger::tethering().info(u"Update state for region %{public}s (%s), state: %{public}s",
                { identifier, region.name, enumText(state) });
        }
    }
    m_monitoredRegions = regions;
    Q_EMIT monitoredRegionsChanged();

    const platform::RegionState overall = regionState();
    m_notifications.postOwned(
        GeoFenceMonitorKeys::didUpdateRegion.toString(), std::make_unique<RegionStateBox>(overall));
    m_flags->setInSafeRegion(geofenceStatusOf(overall));
}

QString GeoFenceMonitor::authorizationText(platform::LocationAuthorization status)
{
    const QString text = enumText(status);
    return text.isEmpty() ? QStringLiteral("Unknown ") + QString::number(static_cast<int>(status)) : text;
}

void GeoFenceMonitor::authorizationChanged()
{
    QMLogger::tethering().info(u"Location Manager did change authorization: %{public}s",
        { authorizationText(m_manager->authorizationStatus()) });
}

} // namespace quillmar
