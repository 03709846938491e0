#pragma once

#include "platform/Settings/SettingKey.h"

// The password generator's choices, kept in the standard suite so the generator reopens with them.
namespace quillmar::PasswordGeneratorKeys {

// "random" or "memorable"; anything else reads as random.
inline const platform::SettingKey<QString> passwordGeneratorType { u"passwordGeneratorType", QStringLiteral("random") };
inline constexpr platform::SettingKey<double> numCharacterForRandomPassword { u"numCharacterForRandomPassword", 15 };
inline constexpr platform::SettingKey<bool> hasNumberForRandomPassword { u"hasNumberForRandomPassword", true };
inline constexpr platform::SettingKey<bool> hasSymbolForRandomPassword { u"hasSymbolForRandomPassword", true };
inline constexpr platform::SettingKey<double> numWordsForMemorablePassword { u"numWordsForMemorablePassword", 4 };
inline constexpr platform::SettingKey<bool> capitalizedForMemorablePassword { u"capitalizedForMemorablePassword",
    false };
// The raw value of `Password::Separator`; hyphen by default.
inline constexpr platform::SettingKey<qint64> separatorForMemorablePassword { u"separatorForMemorablePassword", 0 };

} // namespace quillmar::PasswordGeneratorKeys
