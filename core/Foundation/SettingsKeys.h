#pragma once

#include "core/Foundation/AppSettings.h"
#include "platform/Settings/SettingKey.h"

namespace quillmar {

// The preference keys of the framework, each with its type and the value a missing key reads as.
namespace SettingsKeys {

using platform::SettingKey;

// In the application-group suite.
inline constexpr SettingKey<bool> useBiometric { u"useBiometric", false };
inline constexpr SettingKey<AppSettings::RequirePasswordInterval> requirePasswordInterval { u"requirePasswordInterval",
    AppSettings::RequirePasswordInterval::oneWeek };
inline constexpr SettingKey<AppSettings::AutolockOnExitInterval> autolockOnExitInterval { u"autolockOnExitInterval",
    AppSettings::AutolockOnExitInterval::immediately };
inline constexpr SettingKey<AppSettings::AutolockAppInterval> autolockAppInterval { u"autolockAppInterval",
    AppSettings::AutolockAppInterval::oneMinute };
inline constexpr SettingKey<bool> autofillAddress { u"autofillAddress", false };
inline constexpr SettingKey<bool> loadWebsiteIcon { u"loadWebsiteIcon", true };
inline constexpr SettingKey<bool> deviceUnlock { u"deviceUnlock", false };
inline constexpr SettingKey<bool> mfaEnabled { u"MFAEnabled", false };
inline constexpr SettingKey<bool> lockOnWalkAway { u"lockOnWalkAway", false };
inline constexpr SettingKey<AppSettings::LockOnWalkAwayTimeout> lockOnWalkAwayInterval { u"lockOnWalkAwayTimeout",
    AppSettings::LockOnWalkAwayTimeout::oneMinute };
// The user accepted the system extension's licence; the extension reads it too.
inline constexpr SettingKey<bool> licenseAgreement { u"licenseAgreement", false };
// The browser extension saw the licence accepted.
inline constexpr SettingKey<bool> licenseAck { u"licenseAck", false };

// In the standard suite.
// Refuses every request of a browser extension to type into a window.
inline constexpr SettingKey<bool> disableKeyboardEmulate { u"DisableKeyboardEmulate", false };
inline constexpr SettingKey<AppSettings::DeviceUnlockUserIntent> deviceUnlockUserIntent { u"deviceUnlockUserIntent",
    AppSettings::DeviceUnlockUserIntent::none };
inline constexpr SettingKey<AppSettings::KeyRange> keyRange { u"keyRange", AppSettings::KeyRange::near };

} // namespace SettingsKeys

// The keys of the developer switches, in the standard suite, all off by default. Each is spelled as its
// own name.
namespace DebugSettigStorageKey {
using platform::SettingKey;
inline constexpr SettingKey<bool> logNetworkRequest { u"logNetworkRequest", false };
inline constexpr SettingKey<bool> logNetworkResponse { u"logNetworkResponse", false };
inline constexpr SettingKey<bool> logVaultObject { u"logVaultObject", false };
inline constexpr SettingKey<bool> logFobPacket { u"logFobPacket", false };
inline constexpr SettingKey<bool> logWebSocket { u"logWebSocket", false };
inline constexpr SettingKey<bool> useStagingEnv { u"useStagingEnv", false };
} // namespace DebugSettigStorageKey

} // namespace quillmar
