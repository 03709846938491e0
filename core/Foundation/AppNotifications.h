#pragma once

#include <QStringView>

// Application-wide notifications that travel between the browser bridge and the windows that answer it
// (the shell's windows, the main window's password list and add form). The bridge sits below those
// windows and may not include their headers, so every such name is written once here, where all of
// them can read it; the areas' own key headers refer to these.
namespace quillmar::AppNotifications {

// Object: the `User` whose vault password a browser request waits for; the shell opens its window.
inline constexpr QStringView openAuthenticationWindow = u"openAuthenticationWindow";
// Object: the `User` whose two-factor PIN a browser request waits for; the shell opens its window.
inline constexpr QStringView openConfirmPINWindow = u"openConfirmPINWindow";
// The PIN window's answer. Object: a Boolean box whose property "value" is the answer; user
// information "userId": the user it answers for.
inline constexpr QStringView pinConfirmed = u"pinConfirmed";
inline constexpr QStringView pinConfirmedUserId = u"userId";
inline constexpr const char* pinConfirmedValueProperty = "value";
// A browser request stopped waiting for the PIN window it had opened (answered, refused or out of
// time); no object, user information "userId": the user of that window. Once no request waits on it,
// the shell closes the window: a PIN typed later would answer nothing.
inline constexpr QStringView confirmPINWaitEnded = u"confirmPINWaitEnded";
inline constexpr QStringView confirmPINWaitEndedUserId = u"userId";

// Object: a `VaultObjectIdBox` with the item to select in the password list, or none to clear the
// selection.
inline constexpr QStringView selectPassword = u"com.quillmar.selectPassword";
// Opens the add-password form. The menu and the toolbar post it without an object; the browser's
// open-app request with a `UserIdBox` naming the account, and the website under "url".
inline constexpr QStringView addPassword = u"com.quillmar.addPassword";
// User information of "com.quillmar.addPassword": the website to preset (a text).
inline constexpr QStringView addPasswordUrl = u"url";

// Object: the `Key` to show in the main window's key list.
inline constexpr QStringView selectKey = u"com.quillmar.selectKey";
// No object: the shell opens the flow that adds a key.
inline constexpr QStringView addQuillmar = u"addQuillmar";

// A legacy browser extension reports whether the user is active in the browser; an active browser
// restarts the walk-away idle count. Object: a QObject whose property "value" is the Boolean.
inline constexpr QStringView browserActive = u"browserActive";
inline constexpr const char* browserActiveValueProperty = "value";
// The walk-away lock's time-out was reached; the legacy browser peers are told. No object.
inline constexpr QStringView lockTimeoutReached = u"lockTimeoutReached";

} // namespace quillmar::AppNotifications
