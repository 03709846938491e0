#pragma once

#include <QStringView>

// The main window's notifications that the open-app command posts.
namespace quillmar::OpenAppKeys {

// Object: a `VaultObjectIdBox` with the item to select in the password list.
inline constexpr QStringView selectPassword = u"com.quillmar.selectPassword";
// Opens the add-password form; the shell's menu command of the same name. Object: a
// `UserIdBox` with the account.
inline constexpr QStringView addPassword = u"com.quillmar.addPassword";
// The user-info key of "com.quillmar.addPassword" with the address to fill in.
inline constexpr QStringView addPasswordUrl = u"url";

} // namespace quillmar::OpenAppKeys
