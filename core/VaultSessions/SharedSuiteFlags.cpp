#include "core/VaultSessions/SharedSuiteFlags.h"

#include "platform/Settings/SettingsStore.h"
#include "platform/Widgets/WidgetCenter.h"

namespace quillmar {

namespace {

// A missing flag, or one stored as anything but a Boolean, reads as false.
constexpr platform::SettingKey<bool> AllKeyDisabled { u"isAllKeyDisabled", false };
constexpr platform::SettingKey<bool> BTEnabled { u"isBTEnabled", false };
constexpr platform::SettingKey<bool> InSafeRegion { u"isInSafeRegion", false };
const QString WidgetKind = QStringLiteral("QuillmarWidget");

} // namespace

SharedSuiteFlags::SharedSuiteFlags(
    std::shared_ptr<platform::SettingsStore> suite, std::shared_ptr<platform::WidgetCenter> widgets)
    : m_suite(std::move(suite))
    , m_widgets(std::move(widgets))
{
}

bool SharedSuiteFlags::isAllKeyDisabled() const
{
    return m_suite->value(AllKeyDisabled);
}

void SharedSuiteFlags::setAllKeyDisabled(bool disabled)
{
    setFlag(AllKeyDisabled, disabled);
}

bool SharedSuiteFlags::isBTEnabled() const
{
    return m_suite->value(BTEnabled);
}

void SharedSuiteFlags::setBTEnabled(bool enabled)
{
    setFlag(BTEnabled, enabled);
}

GeofenceStatus SharedSuiteFlags::isInSafeRegion() const
{
    if (!m_suite->contains(InSafeRegion.name.toString())) {
        return GeofenceStatus::notSet;
    }
    return m_suite->value(InSafeRegion) ? GeofenceStatus::inside : GeofenceStatus::outside;
}

void SharedSuiteFlags::setInSafeRegion(GeofenceStatus status)
{
    if (status == isInSafeRegion()) {
        return;
    }
    if (status == GeofenceStatus::notSet) {
        m_suite->removeValue(InSafeRegion.name.toString());
    } else {
        m_suite->setValue(InSafeRegion, status == GeofenceStatus::inside);
    }
    reloadWidgets();
}

void SharedSuiteFlags::setFlag(const platform::SettingKey<bool>& key, bool value)
{
    if (m_suite->value(key) == value) {
        return;
    }
    m_suite->setValue(key, value);
    reloadWidgets();
}

void SharedSuiteFlags::reloadWidgets()
{
    m_widgets->reloadTimelines(WidgetKind);
}

} // namespace quillmar
