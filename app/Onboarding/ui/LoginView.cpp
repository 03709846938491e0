#include "app/Onboarding/ui/LoginView.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/Onboarding/LoginViewModel.h"
#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "app/Onboarding/ui/ErrorLabel.h"
#include "app/Shell/ui/LogoHeaderComponent.h"
#include "app/Shell/ui/QMSheet.h"
#include "base/QMLogger.h"
#include "core/Analytics/AppTracking.h"
#include "core/Analytics/ui/ViewTracking.h"
#include "core/Foundation/Clock.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/ui/ContinuousInputFieldContainer.h"
#include "core/DesignKit/ui/NavigationStack.h"
#include "core/DesignKit/ui/EmailField.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/DesignKit/ui/TertiaryButtonStyle.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Foundation/WebLinks.h"
#include "platform/UrlOpener/UrlOpener.h"

namespace quillmar {

LoginView::LoginView(Context context, OnboardingNavigationViewModel& navigation,
    std::shared_ptr<AuthenticationWebProtocol> authentication, std::shared_ptr<AppTracking> tracker,
    std::shared_ptr<platform::UrlOpener> urlOpener, std::function<QWidget*()> makeDebugSettings, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_navigation(&navigation)
    , m_tracker(tracker)
    , m_viewModel(new LoginViewModel(std::move(authentication), std::move(tracker), urlOpener, this))
    , m_makeDebugSettings(std::move(makeDebugSettings))
    , m_opacity(context == Context::newAccount ? 0.0 : 1.0)
    , m_fadeIn(new QPropertyAnimation(this, "opacity", this))
{
    setObjectName(QStringLiteral("loginView"));
    if (m_tracker) {
        logPageView(this, m_tracker, PageEvent::login);
    }
    const QString title = context == Context::newAccount ? tr("Login") : tr("Add Account");
    setWindowTitle(context == Context::newAccount ? QString() : title);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(int(Spacing::standard));
    if (context == Context::newAccount) {
        auto* header = new QHBoxLayout;
        header->addWidget(new LogoHeaderComponent(body));
        header->addStretch();
        column->addLayout(header);
        auto* privacy = new QPushButton(tr("Privacy Policy"), body);
        privacy->setObjectName(QStringLiteral("privacyPolicy"));
        privacy->setAccessibleName(tr("Privacy Policy"));
        TertiaryButtonStyle::apply(privacy);
        connect(privacy, &QPushButton::clicked, this, [urlOpener] {
            if (urlOpener) {
                BannerView::openAddress(*urlOpener, WebLinks::privacyPolicy());
            }
        });
        column->addWidget(privacy, 0, Qt::AlignLeft);
        m_faded.append(new QGraphicsOpacityEffect(privacy));
        privacy->setGraphicsEffect(m_faded.constLast());
    }
    column->addStretch();
    auto* form = new QWidget(body);
    form->setObjectName(QStringLiteral("loginForm"));
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(int(Spacing::standard));
    m_faded.append(new QGraphicsOpacityEffect(form));
    form->setGraphicsEffect(m_faded.constLast());
    column->addWidget(form);
    auto* heading = new QLabel(title, form);
    heading->setObjectName(QStringLiteral("loginTitle"));
    heading->setFont(fontFor(FontStyle::largeTitle, font()));
    formColumn->addWidget(heading);
    auto* entry = new QVBoxLayout;
    entry->setSpacing(int(Spacing::tiny));
    auto* prompt = new QLabel(tr("Please enter your email address"), form);
    entry->addWidget(prompt);
    m_email = new EmailField(form);
    m_email->setObjectName(QStringLiteral("emailField"));
    m_field = new ContinuousInputFieldContainer(
        m_viewModel->buttonState(), [this] { continueAction(); }, m_email, form);
    m_field->continueButton()->setAccessibleName(tr("Continue"));
    entry->addWidget(m_field);
    m_emailError = new ErrorLabel(form);
    m_emailError->setObjectName(QStringLiteral("emailError"));
    entry->addWidget(m_emailError);
    formColumn->addLayout(entry);
    column->addStretch();
    column->addStretch();
    if (m_makeDebugSettings) {
        m_debugSettings = new QPushButton(tr("Debug Settings"), body);
        m_debugSettings->setObjectName(QStringLiteral("debugSettingsButton"));
        m_debugSettings->setAccessibleName(tr("Debug Settings"));
        TertiaryButtonStyle::apply(m_debugSettings);
        m_debugSettings->setFont(fontFor(FontStyle::footnote, m_debugSettings->font()));
        // Return in the address field continues the sign-in, never this.
        m_debugSettings->setAutoDefault(false);
        connect(m_debugSettings, &QPushButton::clicked, this, &LoginView::showDebugSettings);
        column->addWidget(m_debugSettings, 0, Qt::AlignLeft);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BackgroundView(body, false, this));

    connect(m_email, &QLineEdit::textEdited, m_viewModel, &LoginViewModel::setEmail);
    // Return probes whatever the control's state: the address may still be one the pattern misses.
    connect(m_email, &QLineEdit::returnPressed, this, &LoginView::continueAction);
    connect(m_viewModel, &LoginViewModel::buttonStateChanged, this,
        [this] { m_field->setState(m_viewModel->buttonState()); });
    connect(m_viewModel, &LoginViewModel::focusRequested, this, [this] { m_email->setFocus(); });
    connect(m_viewModel, &LoginViewModel::emailErrorChanged, this, [this] {
        m_emailError->setText(m_viewModel->emailError());
        m_email->setAccessibleDescription(m_viewModel->emailError());
    });

    m_fadeIn->setEndValue(1.0);
    m_fadeIn->setDuration(FadeInMilliseconds);
    m_fadeIn->setEasingCurve(QEasingCurve::InOutQuad);
    setOpacity(m_opacity);
}

void LoginView::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    for (QGraphicsOpacityEffect* effect : std::as_const(m_faded)) {
        effect->setOpacity(opacity);
        // Fully shown, the form draws directly: an effect renders its widgets off screen each frame.
        effect->setEnabled(opacity < 1.0);
    }
}

LoginView::~LoginView() = default;

void LoginView::continueAction()
{
    if (!m_navigation)
        return;
    runDetached(m_viewModel->continueSignIn(*m_navigation), QMLogger::generic(), QStringLiteral("Account probe"));
}

void LoginView::showDebugSettings()
{
    auto* stack = new NavigationStack(m_makeDebugSettings(), NavigationStack::Mode::sheet);
    stack->setObjectName(QStringLiteral("debugSettingsStack"));
    SheetHost* sheet = QMSheet::present(window(), stack, BannerView::center(), Clock::system());
    connect(stack, &NavigationStack::closeRequested, sheet, &SheetHost::dismiss);
}

void LoginView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    m_email->setFocus();
    m_fadeIn->stop();
    m_fadeIn->setStartValue(m_opacity);
    m_fadeIn->start();
}

} // namespace quillmar
