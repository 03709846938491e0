#include "app/Settings/ui/AccountPages.h"

#include "app/Onboarding/AccountPanePage.h"
#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "app/Onboarding/TwoFactorPINSetupViewModel.h"
#include "app/Settings/ui/TwoFactorPINSetupView.h"
#include "app/Settings/ui/UserView.h"
#include "app/Sharing/GroupShareRequestViewModel.h"
#include "app/Sharing/ui/GroupShareRequestView.h"
#include "core/Account/User.h"
#include "core/DesignKit/ui/NavigationStack.h"
#include "core/Vault/VaultState.h"

namespace quillmar {

std::function<void(NavigationStack&, OnboardingNavigationViewModel&)> AccountPages::registrar(Services services)
{
    return [services = std::move(services)](NavigationStack& stack, OnboardingNavigationViewModel& navigation) {
        OnboardingNavigationViewModel* flow = &navigation;
        stack.registerPage<AccountPanePage>([services, flow](const AccountPanePage& page) -> QWidget* {
            return new UserView(page.user, services, *flow);
        });
        stack.registerPage<TwoFactorPINSetupPage>([services, flow](const TwoFactorPINSetupPage& page) -> QWidget* {
            auto* view = new TwoFactorPINSetupView(std::make_shared<TwoFactorPINSetupViewModel>(
                                                       page.user, page.isEnabled, services.account.authentication),
                *services.clock);
            QObject::connect(
                view, &TwoFactorPINSetupView::dismissRequested, flow, [flow] { flow->popLast(); },
                Qt::QueuedConnection);
            return view;
        });
        stack.registerPage<GroupShareRequestsPage>([services, flow](const GroupShareRequestsPage& page) -> QWidget* {
            if (!page.user->groupShareRequest()) {
                return new QWidget();
            }
            auto* view = new GroupShareRequestView(
                std::make_shared<GroupShareRequestViewModel>(
                    page.user, *page.user->groupShareRequest(), services.account.userStore, services.groupShare),
                false);
            QObject::connect(
                view, &GroupShareRequestView::dismissRequested, flow, [flow] { flow->popLast(); },
                Qt::QueuedConnection);
            return view;
        });
    };
}

} // namespace quillmar
