#pragma once

#include <memory>

#include <QStringView>

namespace quillmar {

class DeviceUnlockProtocol;
class LockOnWalkAwayProtocol;
class ServiceContainer;
namespace platform {
struct SessionProbes;
}

// The keychain services and access group the registrations use.
namespace KeychainServices {
inline constexpr QStringView Application = u"com.quillmar.quillmarGo";
inline constexpr QStringView Tests = u"com.quillmar.QuillmarGoTests";
// The access group shared by the application, the framework and the browser extension's host:
// the developer team identifier, a dot and this suffix.
inline constexpr QStringView DeveloperTeamId = u"QM7Q4RL2XK";
inline constexpr QStringView AccessGroupSuffix = u".com.quillmar.ios";
} // namespace KeychainServices

// Demo runs only (`Quillmar --demo`): the demo's own icon service program, which may own the icon
// service's bus name beside the installed one, so that the demo shows its items' icons from a build
// of any type. Call before the "faviconLoader" is first resolved.
void setDemoIconService(const QString& program);

// Declares the framework's registrations, with the replacements used when the process runs as a
// unit-test host. Each program hands it to the container it makes as it starts (the constructor's
// `autoRegister`); the container runs it once, before it first resolves anything.
void registerCoreServices(ServiceContainer& container);

// The walk-away lock over `probes` and the container's users, settings, sleep events and auto-lock
// monitor; a demo run hands it probes that leave the real session alone.
std::shared_ptr<LockOnWalkAwayProtocol> makeLockOnWalkAway(ServiceContainer& container, platform::SessionProbes probes);

// Device unlock over the lock and idle time of `probes`, the session's key events and the container's
// users, settings, sleep events and keychain.
std::shared_ptr<DeviceUnlockProtocol> makeDeviceUnlock(
    ServiceContainer& container, const platform::SessionProbes& probes);

} // namespace quillmar
