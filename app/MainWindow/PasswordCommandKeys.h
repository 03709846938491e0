#pragma once

#include <QStringView>

// Names of the password commands the menu bar and the toolbar post, with the item acted on as
// object; each item's detail model reacts only to its own item.
namespace quillmar::PasswordCommandNotifications {
inline constexpr QStringView searchPassword = u"com.quillmar.searchPassword";
inline constexpr QStringView toggleFavorite = u"com.quillmar.toggleFavorite";
inline constexpr QStringView editPassword = u"com.quillmar.editPassword";
inline constexpr QStringView deletePassword = u"com.quillmar.deletePassword";
inline constexpr QStringView sharePassword = u"com.quillmar.sharePassword";
} // namespace quillmar::PasswordCommandNotifications
