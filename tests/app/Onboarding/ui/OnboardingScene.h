#pragma once

#include <memory>

#include <QStringList>

#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ShellServices.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Onboarding/Flow/OnboardingServices.h"
#include "app/Shell/AppManager.h"
#include "base/EnumTable.h"
#include "core/Analytics/AppTracking.h"
#include "core/DesignKit/BannerData.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/ServiceContainer.h"
#include "platform/UrlOpener/memory/RecordingUrlOpener.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedVaultSessionManager.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ShellDoubles.h"
#include "tests/support/demo/DemoService.h"

namespace quillmar::test {

// Page views in the order reported, by their names.
class OnboardingPageViews : public AppTracking {
public:
    QStringList pages;

    void logFailedEvent(AppEvents, const TrackingParameters&) override { }
    void logGeneralEvent(AppEvents, const TrackingParameters&) override { }
    void logPageView(PageEvent event, const TrackingParameters&) override { pages.append(enumText(event)); }
    void logFailedRequest(RequestEvent, const TrackingParameters&) override { }
    void logSuccessfulRequest(RequestEvent, const TrackingParameters&) override { }
    void logAction(ActionEvent, const TrackingParameters&) override { }
    void setUserProperty(const QString&, const QString&) override { }
};

// The application's own registrations over the demo's fake web service (accounts, keys, vaults),
// with the device managers doubled, and the vault sessions too unless the flow goes on into the vault,
// a manual clock and a recording URL opener: what an onboarding needs to run a whole flow.
class OnboardingScene {
public:
    enum class VaultSessions { doubled, real };

    explicit OnboardingScene(VaultSessions sessions = VaultSessions::doubled)
        : demo(std::make_unique<DemoService>(DemoSeed::make(2)))
        , container(std::make_unique<ServiceContainer>(&registerCoreServices, ServiceContext::Test))
        , tracker(std::make_shared<OnboardingPageViews>())
        , urlOpener(std::make_shared<platform::RecordingUrlOpener>())
        , clock(std::make_shared<ManualClock>())
    {
        ShellDoubles().installAll(*container);
        if (sessions == VaultSessions::doubled) {
            container->define(ServiceKeys::vaultSessionManager, ServiceScope::Unique,
                [](std::shared_ptr<User>) -> std::shared_ptr<VaultSessionManagerProtocol> {
                    return std::make_shared<ScriptedVaultSessionManager>();
                });
        }
        container->overrideInstance(ServiceKeys::networkClient, demo->web().makeClient());
        container->overrideInstance(ServiceKeys::appTracker, std::shared_ptr<AppTracking>(tracker));
        appManager = std::make_unique<AppManager>(appManagerServices(*container));
        bannerObservation = BannerView::center().observe(
            BannerKeys::ShowBanner.toString(), nullptr, [this](const Notification& notification) {
                const auto banner = notification.userInfo.value(BannerKeys::DataKey.toString()).value<BannerData>();
                banners.append(banner.title + QStringLiteral(" / ") + banner.detail);
            });
    }

    ~OnboardingScene()
    {
        bannerObservation = {};
        appManager.reset();
        container.reset();
    }

    OnboardingServices services() { return onboardingServices(*container, *appManager, urlOpener, clock); }
    UserStore& users() { return *container->resolve(ServiceKeys::userStore); }

    std::unique_ptr<DemoService> demo;
    std::unique_ptr<ServiceContainer> container;
    std::unique_ptr<AppManager> appManager;
    std::shared_ptr<OnboardingPageViews> tracker;
    std::shared_ptr<platform::RecordingUrlOpener> urlOpener;
    std::shared_ptr<ManualClock> clock;
    QStringList banners;
    ObservationToken bannerObservation;
};

} // namespace quillmar::test
