#pragma once

#include <QStringView>

namespace quillmar {

class ServiceContainer;

// The keychain services and access group the registrations use.
namespace KeychainServices {
inline constexpr QStringView Application = u"com.quillmar.quillmarGo";
inline constexpr QStringView Tests = u"com.quillmar.QuillmarGoTests";
inline constexpr QStringView Preview = u"com.quillmar.QuillmarGoPreview";
// The access group shared by the application, the framework and the browser extension's host:
// the developer team identifier, a dot and this suffix.
inline constexpr QStringView DeveloperTeamId = u"QM7Q4RL2XK";
inline constexpr QStringView AccessGroupSuffix = u".com.quillmar.ios";
} // namespace KeychainServices

// Declares the framework's registrations in the shared container, with the replacements used when
// the process runs as a unit-test host or as a preview. The shared container runs it once, before it
// first resolves anything.
void registerCoreServices(ServiceContainer& container);

} // namespace quillmar
