#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "app/Onboarding/Flow/OnboardingServices.h"
#include "app/KeyAuth/BluetoothAuthStateChecker.h"
#include "app/Shell/ui/BluetoothStateAlert.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/NotificationCenter.h"

namespace quillmar {

class AppManager;
class NetworkingClient;
class AppTracking;
class Clock;
class GroupShareService;
class MigrationAssistantProtocol;
class OnboardingNavigationView;
class User;
class UserStore;
struct VaultState;
class WindowOpener;

// The root of the main window: without an active user the onboarding (splash first); with one the
// user's main branch, built anew whenever the active user changes. Over the main branch it hangs the
// Bluetooth alert, the group share banners for that branch's user and the group share sheet; the
// onboarding sheet the application manager asks for belongs to the main branch itself.
class ContentView : public QWidget {
    Q_OBJECT

public:
    struct Environment {
        AppManager& appManager;
        AppTracking& tracker;
        // A new migration assistant for each splash.
        std::function<std::shared_ptr<MigrationAssistantProtocol>()> makeMigration;
        WindowOpener& opener;
        Clock& clock;
        NotificationCenter& center;
        // The radio whose authorisation the Bluetooth alert follows; empty counts as allowed.
        BluetoothAuthStateChecker::RadioSource bluetoothRadio;
        // What the onboarding screens use, asked for each time an onboarding is built. Left empty
        // (tests that never sign in), the screens get the application manager only.
        std::function<OnboardingServices()> onboardingServices = {};
        // Builds the active user's branch (the password window behind its gate), which shows the
        // onboarding sheet itself. Required: every host that signs a user in gives one.
        std::function<QWidget*(const std::shared_ptr<User>&, QWidget*)> makeMainBranch;
        // Answers the group share requests; without it the request sheet says it cannot.
        std::shared_ptr<GroupShareService> groupShare = {};
        // Checks the account password before an export; none in tests that never export.
        std::shared_ptr<NetworkingClient> networkClient = {};
    };

    explicit ContentView(Environment environment, QWidget* parent = nullptr);
    ~ContentView() override;

    // The branch on screen: the onboarding or the main branch of `branchUser()`.
    QWidget* branch() const { return m_branch; }
    std::optional<UserId> branchUserId() const { return m_branchUserId; }
    OnboardingNavigationView* onboarding() const;
    BluetoothAuthStateChecker& bluetoothFlags() { return m_bluetoothFlags; }
    BluetoothStateAlert* bluetoothAlert() const { return m_bluetoothAlert; }
    // The open group share sheet, and the request it answers.
    SheetHost* groupShareSheet() const { return m_groupShareSheet; }
    const std::optional<VaultState>& groupShareRequest() const;

private:
    void evaluate();
    void buildOnboarding();
    void buildMainBranch(const std::shared_ptr<User>& user);
    void handleGroupShare(const Notification& notification);
    void openGroupShareSheet(const VaultState& state);
    void closeSheets();
    void showBluetoothAlert(bool show);
    OnboardingServices onboardingServices() const;

    Environment m_environment;
    UserStore& m_userStore;
    QWidget* m_branch = nullptr;
    std::optional<UserId> m_branchUserId;
    bool m_built = false;
    BluetoothAuthStateChecker m_bluetoothFlags;
    QPointer<BluetoothStateAlert> m_bluetoothAlert;
    QPointer<SheetHost> m_groupShareSheet;
    std::unique_ptr<std::optional<VaultState>> m_groupShareRequest;
    ObservationToken m_groupShareObservation;
};

} // namespace quillmar
