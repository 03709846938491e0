#pragma once

#include <QStringView>

// Names of the application-wide notifications about accounts; the posting object is the `User`.
namespace quillmar::AccountNotifications {

// An account's authentication state changed to one of the unlocked states.
inline constexpr QStringView userIsAuthenticated = u"userIsAuthenticated";
// An account's authentication state changed to one of the locked states.
inline constexpr QStringView userIsLocked = u"userIsLocked";
// The web service confirmed the two-factor PIN the user typed into one of the application's own PIN
// prompts (never a PIN a browser sent).
inline constexpr QStringView twoFactorPinConfirmed = u"twoFactorPinConfirmed";

} // namespace quillmar::AccountNotifications
