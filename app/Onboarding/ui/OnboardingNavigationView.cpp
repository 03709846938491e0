#include "app/Onboarding/ui/OnboardingNavigationView.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/KeysScreens/ui/DownloadLockAppView.h"
#include "app/Onboarding/RecoveryServiceWithKey.h"
#include "app/Onboarding/RecoveryServiceWithoutDesktopApp.h"
#include "app/Onboarding/ui/ChooseFobOrQuillmarGoView.h"
#include "app/Onboarding/ui/ConfirmEmailView.h"
#include "app/Onboarding/ui/ConfirmRecoveryCodeView.h"
#include "app/Onboarding/ui/LoginPasswordView.h"
#include "app/Onboarding/ui/LoginView.h"
#include "app/Onboarding/ui/ManageAccountsView.h"
#include "app/Onboarding/ui/MatchedGeometryTransition.h"
#include "app/Onboarding/ui/RegisterUserView.h"
#include "app/KeyAuth/DiscoveredDevice.h"
#include "app/Pairing/PairingLockViewModel.h"
#include "app/Pairing/ui/PairFobInstructionView.h"
#include "app/Pairing/ui/PairingKeyView.h"
#include "app/Pairing/ui/PairingLockView.h"
#include "app/Pairing/ui/ScanningKeyView.h"
#include "core/DesignKit/ui/NavigationStack.h"

namespace quillmar {

OnboardingNavigationView::OnboardingNavigationView(
    OnboardingType onboardingType, QWidget* splash, OnboardingServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_viewModel(new OnboardingNavigationViewModel(std::move(onboardingType), m_services.tracker, this))
    , m_pages(new QStackedWidget(this))
    , m_splash(splash)
    , m_logoTransition(new MatchedGeometryTransition(QStringLiteral("logoView"), *this, this))
{
    setObjectName(QStringLiteral("onboarding"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    // "Close" sits in the stack's header on every page, root included, exactly when the flow has one.
    m_stack = new NavigationStack(
        rootView(), hasCloseButton() ? NavigationStack::Mode::sheet : NavigationStack::Mode::window, m_pages);
    m_stack->registerPage<Destination>([this](const Destination& destination) { return page(destination); });
    if (m_services.registerAccountPages)
        m_services.registerAccountPages(*m_stack, *m_viewModel);
    connect(m_stack, &NavigationStack::closeRequested, this, [this] {
        if (!m_viewModel->closeButtonDisabled())
            Q_EMIT dismissRequested();
    });
    connect(m_viewModel, &OnboardingNavigationViewModel::pathChanged, this, &OnboardingNavigationView::followModel);
    connect(m_stack, &NavigationStack::pathChanged, this, &OnboardingNavigationView::followStack);
    // Titled by the page it shows, as its header is: the sheet it lies in takes the title as its name.
    setWindowTitle(m_stack->windowTitle());
    connect(m_stack, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    if (m_splash)
        m_pages->addWidget(m_splash);
    m_pages->addWidget(m_stack);
    m_pages->setCurrentWidget(m_splash ? m_splash.data() : static_cast<QWidget*>(m_stack));
}

OnboardingNavigationView::~OnboardingNavigationView() = default;

bool OnboardingNavigationView::hasCloseButton() const
{
    return m_viewModel->onboardingType().kind != OnboardingType::Kind::login;
}

bool OnboardingNavigationView::isShowingSplash() const
{
    return m_splash && m_pages->currentWidget() == m_splash;
}

QWidget* OnboardingNavigationView::currentPage() const
{
    return isShowingSplash() ? m_splash.data() : m_stack->currentPage();
}

void OnboardingNavigationView::uncover()
{
    reveal(true);
}

void OnboardingNavigationView::uncoverAtOnce()
{
    reveal(false);
}

void OnboardingNavigationView::reveal(bool animated)
{
    // Nothing to animate off screen, or once the splash has gone.
    animated = animated && isShowingSplash() && isVisible();
    if (animated) {
        m_logoTransition->capture(*m_splash);
        fadeOutSplash();
    }
    m_pages->setCurrentWidget(m_stack);
    if (animated) {
        m_logoTransition->start(*m_stack);
    }
}

// The splash's last picture, without its logo (which travels on its own), laid over the root screen
// and faded out.
void OnboardingNavigationView::fadeOutSplash()
{
    QWidget* logo = m_splash->findChild<QWidget*>(QStringLiteral("logoView"));
    QPointer<QGraphicsOpacityEffect> hideLogo;
    if (logo && !logo->graphicsEffect()) {
        hideLogo = new QGraphicsOpacityEffect(logo);
        hideLogo->setOpacity(0.0);
        logo->setGraphicsEffect(hideLogo);
    }
    const QPixmap still = m_splash->grab();
    if (logo && hideLogo && logo->graphicsEffect() == hideLogo) {
        logo->setGraphicsEffect(nullptr);
    }

    auto* cover = new QLabel(this);
    cover->setObjectName(QStringLiteral("splashFade"));
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover->setPixmap(still);
    cover->setGeometry(m_pages->geometry());
    auto* fade = new QGraphicsOpacityEffect(cover);
    cover->setGraphicsEffect(fade);
    cover->show();
    cover->raise();
    m_splashFade = new QPropertyAnimation(fade, "opacity", cover);
    m_splashFade->setDuration(MatchedGeometryTransition::DefaultMilliseconds);
    m_splashFade->setEasingCurve(QEasingCurve::InOutQuad);
    m_splashFade->setStartValue(1.0);
    m_splashFade->setEndValue(0.0);
    connect(m_splashFade, &QAbstractAnimation::finished, cover, [cover] {
        cover->hide();
        cover->deleteLater();
    });
    m_splashFade->start();
}

QWidget* OnboardingNavigationView::rootView()
{
    const OnboardingType& type = m_viewModel->onboardingType();
    switch (type.kind) {
    case OnboardingType::Kind::manageAccounts:
        return new ManageAccountsView(m_services.userStore, *m_viewModel);
    case OnboardingType::Kind::login:
        return new LoginView(LoginView::Context::newAccount, *m_viewModel, m_services.authentication,
            m_services.tracker, m_services.urlOpener, m_services.makeDebugSettings);
    case OnboardingType::Kind::addLock:
        return new LoginPasswordView(type.email, LoginPasswordViewModel::Kind::addLock, *m_viewModel,
            m_services.authentication, m_services.tracker);
    case OnboardingType::Kind::addKey:
        return new LoginPasswordView(type.email, LoginPasswordViewModel::Kind::addKey, *m_viewModel,
            m_services.authentication, m_services.tracker);
    }
    return new QWidget;
}

PairingLockViewModelProtocol* OnboardingNavigationView::pairingLockModel(
    const LoginResponse& login, const LockId& lockId)
{
    if (m_services.makePairingLockModel) {
        return m_services.makePairingLockModel(login, lockId);
    }
    PairingLockViewModel::Services services;
    services.userStore = m_services.userStore;
    services.setupWeb = m_services.setupWeb;
    services.vaultWeb = m_services.vaultWeb;
    services.vaultKeys = m_services.vaultKeyService;
    services.serialNumbers = m_services.serialNumbers;
    services.cachedKeys = m_services.cachedKeys;
    services.radio = m_services.bluetoothRadio;
    services.clock = m_services.clock;
    return new PairingLockViewModel(login, lockId, std::move(services));
}

QWidget* OnboardingNavigationView::page(const Destination& destination)
{
    using D = Destination;
    const auto keyless = [this](const LoginResponse& login) -> ChooseKeyTypeModel::KeylessSetUp {
        const OnboardingServices::ContinueWithoutKey setUp = m_services.continueWithoutKey;
        return [setUp, login] { return setUp(login); };
    };
    return std::visit(
        [&](const auto& value) -> QWidget* {
            using P = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<P, D::Password>) {
                return new LoginPasswordView(value.email, LoginPasswordViewModel::Kind::login, *m_viewModel,
                    m_services.authentication, m_services.tracker);
            } else if constexpr (std::is_same_v<P, D::ConfirmEmail>) {
                return new ConfirmEmailView(
                    value.email, value.password, *m_viewModel, m_services.authentication, m_services.clock);
            } else if constexpr (std::is_same_v<P, D::RegisterUser>) {
                return new RegisterUserView(value.email, *m_viewModel, m_services.authentication);
            } else if constexpr (std::is_same_v<P, D::ChooseKeyType>) {
                return new ChooseFobOrQuillmarGoView(
                    value.login, *m_viewModel, keyless(value.login), m_services.userStore, m_services.appManager);
            } else if constexpr (std::is_same_v<P, D::AddAccount>) {
                return new LoginView(LoginView::Context::addAccount, *m_viewModel, m_services.authentication,
                    m_services.tracker, m_services.urlOpener);
            } else if constexpr (std::is_same_v<P, D::DownloadLockApp>) {
                return new DownloadLockAppView(value.login, *m_viewModel, m_services);
            } else if constexpr (std::is_same_v<P, D::ConfirmRecoveryCode>) {
                return new ConfirmRecoveryCodeView(
                    std::make_shared<RecoveryServiceWithoutDesktopApp>(
                        value.login, value.publicKey, m_services.recoveryWeb, m_services.vaultKeyService),
                    *m_viewModel, m_services.appManager);
            } else if constexpr (std::is_same_v<P, D::PairingWithLock>) {
                return new PairingLockView(pairingLockModel(value.login, value.lockId), *m_viewModel, m_services);
            } else if constexpr (std::is_same_v<P, D::FobInstruction>) {
                return new PairFobInstructionView(value.login, *m_viewModel);
            } else if constexpr (std::is_same_v<P, D::KeySearching>) {
                // The devices it lists are pushed as they are and paired for its login.
                const LoginResponse login = value.login;
                m_stack->registerPage<std::shared_ptr<DiscoveredDevice>>(
                    [this, login](const std::shared_ptr<DiscoveredDevice>& device) -> QWidget* {
                        return new PairingKeyView(login, device, *m_viewModel, m_services);
                    });
                return new ScanningKeyView(value.login, value.isQuillmarGo, *m_viewModel, m_services);
            } else if constexpr (std::is_same_v<P, D::PairingWithFob>) {
                return new PairingKeyView(value.login, value.device, *m_viewModel, m_services);
            } else {
                static_assert(std::is_same_v<P, D::ConfirmRecoveryCodeWithKey>);
                return new ConfirmRecoveryCodeView(
                    std::make_shared<RecoveryServiceWithKey>(value.login, value.publicKey, value.user, value.key,
                        value.isFirstTime, m_services.recoveryWeb, m_services.vaultKeyService),
                    *m_viewModel, m_services.appManager);
            }
        },
        destination.payload());
}

// The model is the path's owner: the stack shows what it holds, keeping the pages both share.
void OnboardingNavigationView::followModel()
{
    if (m_syncing)
        return;
    const QScopedValueRollback guard(m_syncing, true);
    const QVariantList target = m_viewModel->path();
    const QVariantList shown = m_stack->path();
    qsizetype common = 0;
    while (common < shown.size() && common < target.size() && shown.at(common) == target.at(common))
        ++common;
    if (common == 0 && !shown.isEmpty()) {
        m_stack->reset();
    } else {
        while (m_stack->path().size() > common)
            m_stack->pop();
    }
    for (qsizetype i = common; i < target.size(); ++i) {
        if (!m_stack->push(target.at(i)))
            break;
    }
}

// The stack's own back button pops; the model follows.
void OnboardingNavigationView::followStack()
{
    if (m_syncing)
        return;
    const QScopedValueRollback guard(m_syncing, true);
    while (m_viewModel->path().size() > m_stack->path().size())
        m_viewModel->popLast();
}

} // namespace quillmar
