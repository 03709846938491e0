#pragma once

#include <functional>
#include <memory>

#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Composition/ShellServices.h"
#include "app/Shell/AppManager.h"
#include "app/Shell/CheckForUpdatesViewModel.h"
#include "app/Shell/QuillmarApp.h"
#include "app/Shell/ui/WindowRegistry.h"
#include "core/Analytics/AppTracker.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/ServiceContainer.h"
#include "platform/LoginItem/memory/MemoryLoginItem.h"
#include "platform/Updater/memory/ScriptedUpdater.h"
#include "platform/UrlOpener/memory/RecordingUrlOpener.h"
#include "platform/WindowActivation/memory/RecordingWindowActivation.h"
#include "tests/support/ScriptedVaultSessionManager.h"
#include "tests/support/ShellDoubles.h"

namespace quillmar::test {

// The application's shell as the program composes it, for a test of its windows: the services (the
// long-lived ones as doubles, vault sessions mocked), the app and its manager, the update check and
// the window registry, over the platform's in-memory doubles. Made in the program's order and let go
// of in the reverse one.
struct ShellComposition {
    std::unique_ptr<ServiceContainer> container;
    platform::ScriptedUpdater updater;
    platform::MemoryLoginItem loginItem;
    platform::RecordingUrlOpener urlOpener;
    platform::RecordingWindowActivation activation;
    std::unique_ptr<AppTracker> tracker;
    std::unique_ptr<QuillmarApp> app;
    std::unique_ptr<AppManager> appManager;
    std::unique_ptr<CheckForUpdatesViewModel> updates;
    std::unique_ptr<WindowRegistry> windows;

    ShellComposition()
        : container(std::make_unique<ServiceContainer>(&registerCoreServices, ServiceContext::Test))
    {
        ShellDoubles().installAll(*container);
        container->define(ServiceKeys::vaultSessionManager, ServiceScope::Unique,
            [](std::shared_ptr<User>) -> std::shared_ptr<VaultSessionManagerProtocol> {
                return std::make_shared<ScriptedVaultSessionManager>();
            });
        tracker = std::make_unique<AppTracker>();
        updater.setCanCheckForUpdates(false);
        app = std::make_unique<QuillmarApp>(
            quillmarAppServices(*container), updater, loginItem, std::function<void()>());
        appManager = std::make_unique<AppManager>(appManagerServices(*container));
        updates = std::make_unique<CheckForUpdatesViewModel>(updater);
        windows = std::make_unique<WindowRegistry>(activation, NotificationCenter::defaultCenter());
    }

    ~ShellComposition()
    {
        windows.reset();
        updates.reset();
        appManager.reset();
        app.reset();
        container.reset();
    }

    ShellComposition(const ShellComposition&) = delete;
    ShellComposition& operator=(const ShellComposition&) = delete;
};

} // namespace quillmar::test
