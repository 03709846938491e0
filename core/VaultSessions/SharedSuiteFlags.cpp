#include "core/VaultSessions/SharedSuiteFlags.h"

#include "core/Foundation/ServiceKeys.h"
#include "platform/Settings/SettingsStore.h"
#include "platform/Widgets/WidgetCenter.h"

namespace quillmar {

namespace {

const QString AllKeyDisabledKey = QStringLiteral("isAllKeyDisabled");
const QString BTEnabledKey = QStringLiteral("isBTEnabled");
const QString SafeRegionKey = QStringLiteral("isInSafeRegion");
const QString WidgetKind = QStringLiteral("QuillmarWidget");

bool storedBool(const platform::SettingsStore& suite, const QString& key)
{
    const QVariant value = suite.rawValue(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

} // namespace

SharedSuiteFlags::SharedSuiteFlags(
    std::shared_ptr<platform::SettingsStore> suite, std::shared_ptr<platform::WidgetCenter> widgets)
    : m_suite(std::move(suite))
    , m_widgets(std::move(widgets))
{
}

SharedSuiteFlags SharedSuiteFlags::shared()
{
    ServiceContainer& container = ServiceContainer::shared();
    return SharedSuiteFlags(container.resolve(ServiceKeys::userDefaults), container.resolve(ServiceKeys::widgetCenter));
}

bool SharedSuiteFlags::isAllKeyDisabled() const
{
    return storedBool(*m_suite, AllKeyDisabledKey);
}

void SharedSuiteFlags::setAllKeyDisabled(bool disabled)
{
    setFlag(AllKeyDisabledKey, disabled);
}

bool SharedSuiteFlags::isBTEnabled() const
{
    return storedBool(*m_suite, BTEnabledKey);
}

void SharedSuiteFlags::setBTEnabled(bool enabled)
{
    setFlag(BTEnabledKey, enabled);
}

GeofenceStatus SharedSuiteFlags::isInSafeRegion() const
{
    if (!m_suite->contains(SafeRegionKey)) {
        return GeofenceStatus::NotSet;
    }
    return storedBool(*m_suite, SafeRegionKey) ? GeofenceStatus::Inside : GeofenceStatus::Outside;
}

void SharedSuiteFlags::setInSafeRegion(GeofenceStatus status)
{
    if (status == isInSafeRegion()) {
        return;
    }
    if (status == GeofenceStatus::NotSet) {
        m_suite->removeValue(SafeRegionKey);
    } else {
        m_suite->setRawValue(SafeRegionKey, status == GeofenceStatus::Inside);
    }
    reloadWidgets();
}

void SharedSuiteFlags::setFlag(const QString& key, bool value)
{
    if (storedBool(*m_suite, key) == value) {
        return;
    }
    m_suite->setRawValue(key, value);
    reloadWidgets();
}

void SharedSuiteFlags::reloadWidgets()
{
    m_widgets->reloadTimelines(WidgetKind);
}

} // namespace quillmar
