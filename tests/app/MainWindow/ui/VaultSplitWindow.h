#pragma once

#include <memory>

#include <QMainWindow>
#include <QTimeZone>

#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Composition/ShellServices.h"
#include "app/MainWindow/ui/ItemDetailPane.h"
#include "app/MainWindow/ui/MainSplitView.h"
#include "app/Shell/AppManager.h"
#include "core/Account/User.h"
#include "core/Foundation/Pasteboard.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/app/MainWindow/ui/DetailPaneServices.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ShellDoubles.h"
#include "tests/support/SignedInVault.h"
#include "tests/support/StoreListSource.h"

namespace quillmar::test {

// Ann signed in on the fake web service, and the main window's split view over her vault as the
// window builds it: the list over her store, real item panes on the test's pasteboard, clipboard and
// clock, in a window of its own. Let go of in the reverse order of its making.
struct VaultSplitWindow {
    std::unique_ptr<SignedInVault> vault = std::make_unique<SignedInVault>();
    std::shared_ptr<User> ann;
    std::unique_ptr<ServiceContainer> container;
    std::unique_ptr<AppManager> appManager;
    ManualClock clock;
    platform::MemoryClipboard clipboard;
    std::unique_ptr<Pasteboard> pasteboard;
    std::shared_ptr<StoreListSource> source = std::make_shared<StoreListSource>();
    std::unique_ptr<QMainWindow> window;

    explicit VaultSplitWindow(const UserId& annId)
        : ann(vault->signIn(annId, QStringLiteral("ann@example.com"), QStringLiteral("Ann")))
        , container(std::make_unique<ServiceContainer>(&registerCoreServices, ServiceContext::Test))
    {
        ShellDoubles().installAll(*container);
        appManager = std::make_unique<AppManager>(appManagerServices(*container));
        pasteboard = std::make_unique<Pasteboard>(clipboard, clock);
    }

    ~VaultSplitWindow()
    {
        window.reset();
        pasteboard.reset();
        appManager.reset();
        container.reset();
        ann.reset();
        vault.reset();
    }

    VaultSplitWindow(const VaultSplitWindow&) = delete;
    VaultSplitWindow& operator=(const VaultSplitWindow&) = delete;

    // The item pane's services, its item sheets on `forms`.
    ItemDetailPane::Services paneServices(const PasswordFormServices& forms)
    {
        ItemDetailPane::Services services = detailPaneServices(*vault, *pasteboard, clipboard, clock);
        services.forms = forms;
        return services;
    }

    // Shows the window at `geometry` over Ann's vault as the service holds it now, the item sheets on
    // `forms` and the onboarding sheet's screens on `onboarding`; the caller waits for it to be exposed.
    MainSplitView* open(const QRect& geometry, const PasswordFormServices& forms = {},
        std::function<OnboardingServices()> onboarding = {})
    {
        const auto objects = await(vault->managerOf(*ann)->reloadAllVaultObject());
        source->store = std::make_shared<VaultObjectStore>(objects, ann->id(), vault->cache());
        MainPasswordListViewModel::Services list;
        list.list.source = source;
        list.list.notifications = &vault->notifications();
        list.list.settings = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("group"));
        list.list.timeZone = QTimeZone::utc();
        list.userStore = container->resolve(ServiceKeys::userStore);
        MainSplitView::Environment environment { list,
            std::make_shared<platform::MemorySettingsStore>(QStringLiteral("standard")), vault->client(), *appManager,
            vault->notifications(), clock, nullptr, [](std::shared_ptr<VaultObject>) {}, std::move(onboarding),
            [this, forms](std::shared_ptr<VaultObject> object, std::shared_ptr<User> owner,
                std::function<void()> deleted) -> QWidget* {
                return new ItemDetailPane(std::move(object), std::move(owner), paneServices(forms), std::move(deleted));
            },
            forms };
        window = std::make_unique<QMainWindow>();
        auto* view = new MainSplitView(ann, std::move(environment));
        window->setCentralWidget(view);
        window->setGeometry(geometry);
        window->show();
        return view;
    }
};

} // namespace quillmar::test
