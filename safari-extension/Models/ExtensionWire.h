#pragma once

#include <QStringView>

// The names the extension's native side exchanges with its page scripts.
namespace quillmar::safari::ExtensionWire {

// User-info members of a page message.
inline constexpr QStringView MessageID = u"messageID";
inline constexpr QStringView TabId = u"tabId";
inline constexpr QStringView Index = u"index";
inline constexpr QStringView Message = u"message";
inline constexpr QStringView ActualMessage = u"actualMessage";
inline constexpr QStringView Command = u"command";
inline constexpr QStringView Data = u"data";

// Tab identity and polling, told apart by their "messageID".
inline constexpr QStringView SetIdResponse = u"set-id-response";
inline constexpr QStringView RequestSetId = u"request-set-id";
inline constexpr QStringView PollMessages = u"poll-messages";
inline constexpr QStringView GetIdResponse = u"get-id-response";
inline constexpr QStringView SetId = u"set-id";
inline constexpr QStringView GetId = u"get-id";
// The name under which identity messages and the context-menu report reach a page.
inline constexpr QStringView MessageName = u"message";
inline constexpr QStringView ContentScriptLoaded = u"content script loaded";

inline constexpr QStringView Ignore = u"ignore";
inline constexpr QStringView ReportCommand = u"report";
inline constexpr QStringView ReportWebsite = u"report-website";

// Popup messages.
inline constexpr QStringView WsInitializing = u"ws-initializing";
inline constexpr QStringView DisplayPairedKeys = u"display-paired-quillmars-data";

// Page messages with a handler of their own, by "command".
inline constexpr QStringView ContentLoaded = u"content-loaded";
inline constexpr QStringView RequestContentStart = u"request-content-start";
inline constexpr QStringView CacheNextPageData = u"cache-next-page-data";
inline constexpr QStringView GetVaultObject = u"get-vault-object";
inline constexpr QStringView ClearUrlLocks = u"clear-url-locks";
inline constexpr QStringView DelayedProcessPageAfterSubmit = u"delayed-process-page-after-submit";
inline constexpr QStringView ProcessPageAfterSubmitResponse = u"process-page-after-submit-response";
inline constexpr QStringView AuthVaultPassword = u"auth-vault-password";
inline constexpr QStringView StartTyping = u"start-typing";
inline constexpr QStringView EmulateKeyboard = u"emulate-keyboard";
inline constexpr QStringView StopTyping = u"stop-typing";
inline constexpr QStringView WsCommand = u"ws-command";
inline constexpr QStringView RequestPopupMessage = u"request-popup-message";
inline constexpr QStringView OpenUrl = u"open-url";
inline constexpr QStringView Callback = u"callback";

// The application's commands the handlers send.
inline constexpr QStringView TypeInWindow = u"type-in-window";
inline constexpr QStringView SaveVaultObjectP1 = u"save-vault-object-p1";
inline constexpr QStringView VaultObjectUsed = u"vault-object-used";

// Messages the handlers send to pages.
inline constexpr QStringView ProcessPageAfterSubmit = u"process-page-after-submit";
inline constexpr QStringView CreateOverlayRememberPassword = u"create-overlay-remember-password";
inline constexpr QStringView ForceProcessSearchResults = u"force-process-search-results";
inline constexpr QStringView Overlay = u"overlay";

// The application's commands a page may reach through "ws-command <name>".
inline constexpr QStringView SaveVaultObjectP2 = u"save-vault-object-p2";
inline constexpr QStringView SendToApi = u"send-to-api";
inline constexpr QStringView OpenApp = u"open-app";

// The start data members the per-tab state fills.
inline constexpr QStringView ResetSecureData = u"resetSecureData";
inline constexpr QStringView Url = u"url";

} // namespace quillmar::safari::ExtensionWire
