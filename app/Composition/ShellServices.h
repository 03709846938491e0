#pragma once

#include <memory>

#include "app/Onboarding/Flow/OnboardingServices.h"
#include "app/Settings/DebugSettingsViewModel.h"
#include "app/Shell/AppManager.h"
#include "app/Shell/MigrationAssistant.h"
#include "app/Shell/InstanceRequestHandler.h"
#include "app/Shell/QuillmarApp.h"

namespace quillmar {

class Clock;
class ServiceContainer;

namespace platform {
class UrlOpener;
}

// What the application shell takes from the container, gathered where the program (or a test
// fixture) composes it. The factories handed out resolve from `container` when called, so the
// container must outlive what holds them.

// In start-up order: resolving each long-lived service starts it.
QuillmarApp::Services quillmarAppServices(ServiceContainer& container);

// The device managers and the vault state manager stay factories: the manager makes each only when
// it is needed.
AppManager::Services appManagerServices(ServiceContainer& container);
// The migration from the previous version, for each splash that runs it and for the debug settings.
MigrationAssistant::Services migrationAssistantServices(ServiceContainer& container);
// The developer settings' stores.
DebugSettingsViewModel::Services debugSettingsServices(ServiceContainer& container);

// The "turn off" and "turn on" actions'. `inRunningApp`: they reach the phone keys' peripheral while some
// user has a lock; a start that only runs an action and exits leaves the peripheral alone.
InstanceRequestHandler::Services instanceRequestServices(ServiceContainer& container, bool inRunningApp);

// `urlOpener` and `clock` are the host's own.
OnboardingServices onboardingServices(ServiceContainer& container, AppManager& appManager,
    std::shared_ptr<platform::UrlOpener> urlOpener, std::shared_ptr<Clock> clock);

} // namespace quillmar
