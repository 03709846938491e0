#include "app/Shell/Windows/ui/ContentView.h"

#include "app/Sharing/GroupShareRequestViewModel.h"
#include "app/Sharing/ui/GroupShareRequestView.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Onboarding/ui/OnboardingNavigationView.h"
#include "app/Shell/AppManager.h"
#include "app/Shell/LaunchGate.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/ui/BluetoothStateAlert.h"
#include "app/Shell/ui/QMSheet.h"
#include "app/Shell/ui/SplashView.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/DesignKit/ui/WindowOpener.h"
#include "core/PasswordEditing/ui/PasswordProtectedViewModifier.h"
#include "core/Vault/VaultState.h"
#include "core/Vault/VaultStateBox.h"
#include "core/VaultSessions/VaultStateManagerKeys.h"

namespace quillmar {

namespace {

constexpr double GroupShareBannerDuration = 5.0;

} // namespace

ContentView::ContentView(Environment environment, QWidget* parent)
    : QWidget(parent)
    , m_environment(std::move(environment))
    , m_userStore(m_environment.appManager.userStore())
    , m_bluetoothFlags(m_userStore, m_environment.bluetoothRadio)
    , m_groupShareRequest(std::make_unique<std::optional<VaultState>>())
{
    Q_ASSERT_X(m_environment.makeMainBranch, "ContentView", "needs a main branch builder");
    setObjectName(QStringLiteral("contentView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_userStore, &UserStore::usersChanged, this, &ContentView::evaluate);
    // The store announces a change of the active user before it stores it: look after it is stored.
    connect(&m_userStore, &UserStore::aboutToChange, this, &ContentView::evaluate, Qt::QueuedConnection);
    connect(&m_bluetoothFlags, &BluetoothAuthStateChecker::showBluetoothStateAlertChanged, this,
        &ContentView::showBluetoothAlert);
    m_groupShareObservation = m_environment.center.observe(VaultStateNotifications::groupShareRequestUpdated.toString(),
        this, [this](const Notification& notification) { handleGroupShare(notification); });
    evaluate();
}

ContentView::~ContentView() = default;

OnboardingNavigationView* ContentView::onboarding() const
{
    return qobject_cast<OnboardingNavigationView*>(m_branch);
}

OnboardingServices ContentView::onboardingServices() const
{
    OnboardingServices services
        = m_environment.onboardingServices ? m_environment.onboardingServices() : OnboardingServices {};
    services.appManager = &m_environment.appManager;
    services.windowOpener = &m_environment.opener;
    return services;
}

const std::optional<VaultState>& ContentView::groupShareRequest() const
{
    return *m_groupShareRequest;
}

void ContentView::evaluate()
{
    const std::shared_ptr<User> active = m_userStore.activeUser();
    const std::optional<UserId> activeId = active ? std::optional<UserId>(active->id()) : std::nullopt;
    if (m_built && activeId == m_branchUserId) {
        return;
    }
    m_built = true;
    // A new branch keeps nothing of the previous user's window: its sheets and alerts go with it.
    closeSheets();
    // The keyboard was on the old branch, or nowhere in this window (a page disables its controls
    // while it waits, which takes the focus from them).
    const QWidget* focus = QApplication::focusWidget();
    const bool hadKeyboard = m_branch && (m_branch->isAncestorOf(focus) || (!focus && isActiveWindow()));
    if (m_branch) {
        m_branch->hide();
        m_branch->deleteLater();
        m_branch = nullptr;
    }
    m_branchUserId = activeId;
    if (active) {
        buildMainBranch(active);
        // The sign-in screen that had the keyboard is gone with its branch: the open vault takes the
        // keyboard as after an unlock, once it shows (the layout shows a new child a moment later).
        if (hadKeyboard) {
            QTimer::singleShot(0, m_branch, [branch = QPointer<QWidget>(m_branch)] {
                if (auto* protection = branch ? branch->findChild<PasswordProtectedViewModifier*>() : nullptr) {
                    protection->focusContent();
                }
            });
        }
    } else {
        buildOnboarding();
    }
}

void ContentView::buildOnboarding()
{
    auto* gate = new LaunchGate(m_environment.appManager, m_userStore, m_environment.tracker,
        m_environment.makeMigration(), m_environment.clock);
    auto* splash = new SplashView(*gate, m_environment.tracker);
    auto* onboarding = new OnboardingNavigationView(OnboardingType::login(), splash, onboardingServices(), this);
    gate->setParent(onboarding);
    connect(gate, &LaunchGate::splashFinished, onboarding, &OnboardingNavigationView::uncover);
    m_branch = onboarding;
    layout()->addWidget(m_branch);
}

void ContentView::buildMainBranch(const std::shared_ptr<User>& user)
{
    m_branch = m_environment.makeMainBranch(user, this);
    layout()->addWidget(m_branch);
    // Once each time the main branch comes on screen: at opening, after sign-in, after a switch.
    m_bluetoothFlags.checkAuthorization();
}

void ContentView::handleGroupShare(const Notification& notification)
{
    // The posting object carries the vault state with the new requests; its user is the store's.
    const auto* posted = qobject_cast<const VaultStateBox*>(notification.object.data());
    if (!posted || !m_branchUserId || posted->state().userId != *m_branchUserId) {
        return;
    }
    const std::shared_ptr<User> user = m_userStore.getUser(posted->state().userId);
    if (!user) {
        return;
    }
    const VaultState state = posted->state();
    const QString title = tr("New Group Share Request");
    if (user->authenticated()) {
        QPointer<ContentView> self(this);
        BannerView::showInfo(title, tr("Click the button below to proceed"), GroupShareBannerDuration,
            tr("Open Request"), [self, state, id = *m_branchUserId] {
                // Only for the branch the banner was raised for.
                if (self && self->m_branchUserId == id) {
                    self->openGroupShareSheet(state);
                }
            });
    } else {
        // Nothing is kept for the unlock: the poller posts again when the requests change, and the
        // account pane lists the pending ones meanwhile.
        BannerView::showInfo(title, tr("Unlock Quillmar to proceed"), GroupShareBannerDuration);
    }
}

void ContentView::openGroupShareSheet(const VaultState& state)
{
    if (m_groupShareSheet) {
        m_groupShareSheet->close();
    }
    *m_groupShareRequest = state;
    QWidget* content = nullptr;
    UserStore& store = m_environment.appManager.userStore();
    if (m_environment.groupShare && store.getUser(state.userId)) {
        // The store outlives every window: the pointer only lends it.
        auto model = std::make_shared<GroupShareRequestViewModel>(store.getUser(state.userId), state,
            std::shared_ptr<UserStore>(std::shared_ptr<UserStore>(), &store), m_environment.groupShare);
        content = new GroupShareRequestView(model, true);
    } else {
        auto* label = new QLabel(tr("Group share requests can not be answered without the web service's key."));
        label->setObjectName(QStringLiteral("groupShareRequest"));
        label->setAlignment(Qt::AlignCenter);
        content = label;
    }
    QPointer<ContentView> self(this);
    m_groupShareSheet
        = QMSheet::present(this, content, m_environment.center, m_environment.clock, &m_environment.opener, [self] {
              if (self) {
                  self->m_groupShareRequest->reset();
              }
          });
}

void ContentView::closeSheets()
{
    if (m_groupShareSheet) {
        m_groupShareSheet->close();
    }
    m_groupShareRequest->reset();
    if (m_bluetoothAlert) {
        m_bluetoothAlert->close();
    }
}

void ContentView::showBluetoothAlert(bool show)
{
    if (!show || m_bluetoothAlert || !m_branchUserId) {
        return;
    }
    WindowOpener* opener = &m_environment.opener;
    m_bluetoothAlert = new BluetoothStateAlert([opener] { opener->openWindow(WindowIds::settings.toString()); }, this);
    m_bluetoothAlert->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_bluetoothAlert, &QDialog::finished, this, [this] { m_bluetoothFlags.setShowBluetoothStateAlert(false); });
    m_bluetoothAlert->open();
}

} // namespace quillmar
