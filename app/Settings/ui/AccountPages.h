#pragma once

#include <functional>
#include <memory>

#include "app/Onboarding/UserViewModel.h"

namespace quillmar {

class AppManager;
class CachedKeyStore;
class Clock;
class GroupShareService;
class NavigationStack;
class NotificationCenter;
class OnboardingNavigationViewModel;
class Pasteboard;

// The account pages the settings screens add to the onboarding's stack: the pane of one account, its
// two-factor PIN set-up and its group share requests.
class AccountPages {
public:
    struct Services {
        UserViewModel::Services account;
        AppManager* appManager = nullptr;
        std::shared_ptr<CachedKeyStore> cachedKeys;
        std::shared_ptr<GroupShareService> groupShare;
        // The recovery code's copy goes where passwords go, and is taken off the clipboard as they are.
        Pasteboard* pasteboard = nullptr;
        NotificationCenter* center = nullptr;
        Clock* clock = nullptr;
    };

    AccountPages() = delete;

    static std::function<void(NavigationStack&, OnboardingNavigationViewModel&)> registrar(Services services);
};

// The path values of the pages an account pane pushes.
struct TwoFactorPINSetupPage {
    std::shared_ptr<User> user;
    bool isEnabled = false;

    friend bool operator==(const TwoFactorPINSetupPage&, const TwoFactorPINSetupPage&) = default;
};

struct GroupShareRequestsPage {
    std::shared_ptr<User> user;

    friend bool operator==(const GroupShareRequestsPage&, const GroupShareRequestsPage&) = default;
};

} // namespace quillmar

Q_DECLARE_METATYPE(quillmar::TwoFactorPINSetupPage)
Q_DECLARE_METATYPE(quillmar::GroupShareRequestsPage)
