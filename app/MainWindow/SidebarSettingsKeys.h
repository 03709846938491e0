#pragma once

#include "platform/Settings/SettingKey.h"

namespace quillmar::SidebarSettingsKeys {

// In the standard suite, shared by every window and account: whether the sidebar's groups are open.
inline constexpr platform::SettingKey<bool> keysExpanded { u"sidebarKeysExpanded", true };
inline constexpr platform::SettingKey<bool> locksExpanded { u"sidebarLocksExpanded", true };

} // namespace quillmar::SidebarSettingsKeys
