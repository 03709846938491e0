#pragma once

#include "platform/Settings/SettingKey.h"

// The keys of the extension's own suite.
namespace quillmar::safari::ExtensionSettingsKeys {

// The last options the application sent, as pretty-printed JSON text.
inline const platform::SettingKey<QString> options { u"options", QString() };

} // namespace quillmar::safari::ExtensionSettingsKeys
