#pragma once

#include <QStringView>

#include "core/Foundation/AppNotifications.h"
#include "platform/Settings/SettingKey.h"

// The application shell's wire names: notifications, window identifiers and settings keys.
namespace quillmar::ShellNotifications {
// Posted without an object by the legacy browser protocol's add-key page: opens the add-key flow.
inline constexpr QStringView addQuillmar = AppNotifications::addQuillmar;
inline constexpr QStringView activeUserChanged = u"activeUserChanged";
// Object: the `User` whose vault password or two-factor PIN a browser request waits for.
inline constexpr QStringView openAuthenticationWindow = AppNotifications::openAuthenticationWindow;
inline constexpr QStringView openConfirmPINWindow = AppNotifications::openConfirmPINWindow;
// Object: a `BoolBox` with the PIN screen's answer; user information: "userId", the user it answers for.
inline constexpr QStringView pinConfirmed = AppNotifications::pinConfirmed;
inline constexpr QStringView pinConfirmedUserId = AppNotifications::pinConfirmedUserId;
inline constexpr QStringView confirmPINWaitEnded = AppNotifications::confirmPINWaitEnded;
inline constexpr QStringView confirmPINWaitEndedUserId = AppNotifications::confirmPINWaitEndedUserId;
// Menu commands; no object.
inline constexpr QStringView showUninstaller = u"showUninstaller";
inline constexpr QStringView addPassword = AppNotifications::addPassword;
inline constexpr QStringView allPasswords = u"com.quillmar.allPasswords";
inline constexpr QStringView favorites = u"com.quillmar.favorites";
inline constexpr QStringView shared = u"com.quillmar.shared";
} // namespace quillmar::ShellNotifications

// What a later start of the program asks of the running instance.
namespace quillmar::InstanceRequests {
inline constexpr QStringView show = u"show";
inline constexpr QStringView turnOff = u"turn-off";
inline constexpr QStringView turnOn = u"turn-on";
} // namespace quillmar::InstanceRequests

namespace quillmar::WindowIds {
inline constexpr QStringView main = u"main";
inline constexpr QStringView keyStats = u"keyStats";
inline constexpr QStringView log = u"log";
inline constexpr QStringView authUser = u"authUser";
inline constexpr QStringView confirmPIN = u"confirmPIN";
inline constexpr QStringView about = u"about";
inline constexpr QStringView settings = u"settings";
} // namespace quillmar::WindowIds

namespace quillmar::ShellSettings {
// In the application-group suite: the login item has been written.
inline constexpr platform::SettingKey<bool> setupLoginItem { u"setupLoginItem", false };
// In the standard suite: the previous major version was cleaned up.
inline constexpr platform::SettingKey<bool> oldAppUninstalled { u"oldAppUninstalled", false };
// In the standard suite: the previous version's data was taken over (or there was none).
inline constexpr platform::SettingKey<bool> migrated { u"migrated", false };
// In the standard suite: the tag of the tab the tab layout last showed (0 is "Home").
inline constexpr platform::SettingKey<int> selectedTab { u"selectedTab", 0 };
} // namespace quillmar::ShellSettings
