#pragma once

#include <QStringView>

#include "safari-extension/Models/ExtensionWire.h"

// The names the extension's link exchanges with the application and shows the popover.
namespace quillmar::safari::LinkWire {

// Requests the link writes itself.
inline constexpr QStringView LockAuthRequest = u"lock-auth-request";
inline constexpr QStringView RequestPairedKeys = u"request-paired-quillmars-data";
inline constexpr QStringView Nonce = u"nonce";
inline constexpr QStringView Version = u"version";
inline constexpr QStringView Status = u"status";

// Commands the application pushes.
inline constexpr QStringView UpdatePairedKeys = u"update-paired-quillmars-data";
inline constexpr QStringView CredentialsUpdated = u"credentials-updated";
inline constexpr QStringView SetOptions = u"set-options";
inline constexpr QStringView LockTimeoutReached = u"lock-timeout-reached";
inline constexpr QStringView UpdateExtension = u"update-extension";
inline constexpr QStringView LockAuthResponse = u"lock-auth-response";

// Requests the resend queue may carry across a cut connection.
inline constexpr QStringView SaveVaultObjectP1 = u"save-vault-object-p1";
inline constexpr QStringView SaveVaultObjectP2 = u"save-vault-object-p2";

// Members of a paired-key entry and of the content refresh.
inline constexpr QStringView Account = u"account";
inline constexpr QStringView Email = u"email";
inline constexpr QStringView InRange = u"inRange";
inline constexpr QStringView Urls = u"urls";

// Popup messages.
using ExtensionWire::Command;
using ExtensionWire::Data;
using ExtensionWire::DisplayPairedKeys;
using ExtensionWire::WsInitializing;
inline constexpr QStringView WsError = u"ws-error";
inline constexpr QStringView WsAuthError = u"ws-auth-error";
inline constexpr QStringView WsUpdate = u"ws-update";
inline constexpr QStringView GenericError = u"generic-error";
inline constexpr QStringView NativeAppInstalled = u"nativeAppInstalled";
inline constexpr QStringView App = u"app";
inline constexpr QStringView Extension = u"extension";
inline constexpr QStringView Title = u"title";
inline constexpr QStringView Subtitle = u"subtitle";

inline constexpr QStringView Connecting = u"Connecting, Please Wait...";
inline constexpr QStringView Authenticating = u"Authenticating...";
inline constexpr QStringView WaitingForData = u"Waiting for Data...";

// The web service's endpoints.
inline constexpr QStringView CheckNonce = u"check-nonce";
inline constexpr QStringView WebsiteExceptions = u"website-exceptions";
inline constexpr QStringView WebsiteExceptionsUpdated = u"website-exceptions/updated";

// The application's page the popover's buttons open.
inline constexpr QStringView OpenApp = u"open-app";
inline constexpr QStringView Page = u"page";

} // namespace quillmar::safari::LinkWire
