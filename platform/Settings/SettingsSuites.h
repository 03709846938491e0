#pragma once

#include <QStringView>

namespace quillmar::platform::SettingsSuites {

// The application-group suite, shared by the application, the framework and the browser extension.
inline constexpr QStringView AppGroup = u"group.com.Quillmar.CredProvider";
// The standard suite of the product's processes.
inline constexpr QStringView Standard = u"com.quillmar.quillmarGo";
// The browser extension's own suite (its options), apart from the application's.
inline constexpr QStringView SafariExtension = u"com.quillmar.QuillmarMac.SafariExtension";
// The suite unit tests use in place of the application-group suite.
inline constexpr QStringView Tests = u"com.quillmar.quillmarGoTests";

} // namespace quillmar::platform::SettingsSuites
