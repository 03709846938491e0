#pragma once

#include "platform/Settings/SettingKey.h"

// The keys of the extension's own suite.
namespace quillmar::safari::ExtensionSettingsKeys {

// The last options the application sent, as pretty-printed JSON text.
inline const platform::SettingKey<QString> options { u"options", QString() };
// Set once the application's socket first accepted the extension.
inline const platform::SettingKey<bool> nativeAppInstalled { u"nativeAppInstalled", false };
// The web service's website exceptions as pretty-printed JSON text, and their update time.
inline const platform::SettingKey<QString> exceptions { u"exceptions", QString() };
inline const platform::SettingKey<double> exceptionsLastUpdated { u"exceptionsLastUpdated", 0.0 };

} // namespace quillmar::safari::ExtensionSettingsKeys
