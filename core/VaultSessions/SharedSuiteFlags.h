#pragma once

#include <memory>

#include "core/Foundation/GeofenceStatus.h"

namespace quillmar {

namespace platform {
class SettingsStore;
class WidgetCenter;
template <typename T> struct SettingKey;
} // namespace platform

// Three flags that other processes of the product read from the application-group suite: whether
// the key function is off for all keys, whether Bluetooth is on, and whether this computer is in its
// safe region. A write that changes a flag asks the "QuillmarWidget" widgets to reload; writing the
// value a flag already has does nothing.
class SharedSuiteFlags {
public:
    SharedSuiteFlags(std::shared_ptr<platform::SettingsStore> suite, std::shared_ptr<platform::WidgetCenter> widgets);

    bool isAllKeyDisabled() const;
    void setAllKeyDisabled(bool disabled);
    bool isBTEnabled() const;
    void setBTEnabled(bool enabled);
    // No value reads as not set, a stored true as inside, anything else as outside.
    GeofenceStatus isInSafeRegion() const;
    void setInSafeRegion(GeofenceStatus status);

private:
    void setFlag(const platform::SettingKey<bool>& key, bool value);
    void reloadWidgets();

    std::shared_ptr<platform::SettingsStore> m_suite;
    std::shared_ptr<platform::WidgetCenter> m_widgets;
};

} // namespace quillmar
