#pragma once

#include <chrono>

#include <QStringView>

// The notifications between the browser bridge's authorisation and those who answer it.
namespace quillmar::BridgeAuthorisationKeys {

// Object: an `AuthRequestNotice`; the key-authentication manager asks the phone keys.
inline constexpr QStringView notificationAuthenticateWithOTP = u"notificationAuthenticateWithOTP";
// Object: an `AuthResponseNotice` with the phone key's or the approval service's answer.
inline constexpr QStringView notificationAuthenticateWithOTPResponse = u"notificationAuthenticateWithOTPResponse";
// Object: the `User` of the password window that has just closed.
inline constexpr QStringView notificationUserWindowDidDismiss = u"notificationUserWindowDidDismiss";

// How long a request waits for the user, a phone key or a fingerprint before it is refused: an
// unanswered request would otherwise hold the extension and its connection for good.
inline constexpr std::chrono::seconds waitLimit { 120 };

} // namespace quillmar::BridgeAuthorisationKeys
