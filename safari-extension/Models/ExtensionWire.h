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

} // namespace quillmar::safari::ExtensionWire
