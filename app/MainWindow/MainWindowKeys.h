#pragma once

#include <QStringView>

#include "core/Foundation/AppNotifications.h"
#include "platform/Settings/SettingKey.h"

// The main window's wire names: the selection commands its list model follows and the settings its
// toolbar and list column share.
namespace quillmar::MainWindowNotifications {
// Object: a `VaultObjectIdBox`, or none to clear the selection.
inline constexpr QStringView selectPassword = AppNotifications::selectPassword;
// Object: the `Key`.
inline constexpr QStringView selectKey = AppNotifications::selectKey;
// User information of "com.quillmar.addPassword": the website to preset (a text).
inline constexpr QStringView addPasswordURL = AppNotifications::addPasswordUrl;
} // namespace quillmar::MainWindowNotifications

namespace quillmar::MainWindowSettings {
// In the standard suite: raw values of `VaultObjectSorter::SortOption` and `FilterOption`.
inline const platform::SettingKey<QString> sortOption { u"SortOption", QStringLiteral("title") };
inline const platform::SettingKey<QString> filterOption { u"FilterOption", QStringLiteral("all") };
// The splitter's saved column widths.
inline constexpr QStringView splitViewAutosaveName = u"MacSplitView";
} // namespace quillmar::MainWindowSettings
