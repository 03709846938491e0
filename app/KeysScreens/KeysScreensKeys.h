#pragma once

#include <QStringView>

// The notifications the key and lock screens follow.
namespace quillmar::KeysScreensNotifications {
// Posted by the key-authentication peripheral whenever its all-keys-disabled flag changes; no object.
inline constexpr QStringView allKeysEnabled = u"allKeysEnabled";
} // namespace quillmar::KeysScreensNotifications
