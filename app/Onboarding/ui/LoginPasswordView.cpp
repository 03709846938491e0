#include "app/Onboarding/ui/LoginPasswordView.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "app/Onboarding/Flow/ui/OnboardingViewModifier.h"
#include "base/QMLogger.h"
#include "core/Analytics/AppTracking.h"
#include "core/Analytics/ui/ViewTracking.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/ContinuousInputFieldContainer.h"
#include "core/DesignKit/ui/PasswordField.h"
#include "core/Foundation/DetachedTask.h"

namespace quillmar {

namespace {

// The page a password entry counts as: signing in, or confirming the account to add a lock or a key.
PageEvent pageEvent(LoginPasswordViewModel::Kind kind)
{
    switch (kind) {
    case LoginPasswordViewModel::Kind::login:
        return PageEvent::loginPassword;
    case LoginPasswordViewModel::Kind::addLock:
        return PageEvent::addLock;
    case LoginPasswordViewModel::Kind::addKey:
        return PageEvent::addKey;
    }
    return PageEvent::loginPassword;
}

} // namespace

QString LoginPasswordView::title(LoginPasswordViewModel::Kind kind)
{
    switch (kind) {
    case LoginPasswordViewModel::Kind::login:
        return tr("Login");
    case LoginPasswordViewModel::Kind::addLock:
        return tr("Add Lock");
    case LoginPasswordViewModel::Kind::addKey:
        return tr("Add Key");
    }
    return {};
}

LoginPasswordView::LoginPasswordView(const QString& email, LoginPasswordViewModel::Kind kind,
    OnboardingNavigationViewModel& navigation, std::shared_ptr<AuthenticationWebProtocol> authentication,
    std::shared_ptr<AppTracking> tracker, QWidget* parent)
    : QWidget(parent)
    , m_navigation(&navigation)
    , m_tracker(std::move(tracker))
    , m_viewModel(new LoginPasswordViewModel(email, kind, std::move(authentication), this))
{
    setObjectName(QStringLiteral("loginPasswordView"));
    if (m_tracker) {
        logPageView(this, m_tracker, pageEvent(kind));
    }
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(int(Spacing::extraLarge));
    column->addStretch();

    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(int(Spacing::tiny));
    auto* heading = new QLabel(title(kind), body);
    heading->setObjectName(QStringLiteral("passwordTitle"));
    heading->setFont(fontFor(FontStyle::title, font()));
    titleBlock->addWidget(heading);
    auto* address = new QLabel(email, body);
    address->setObjectName(QStringLiteral("passwordEmail"));
    address->setTextFormat(Qt::PlainText);
    titleBlock->addWidget(address);
    column->addLayout(titleBlock);

    // The blocks keep their own height; only the stretches take the room left over.
    auto* entryBlock = new QWidget(body);
    entryBlock->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* entry = new QVBoxLayout(entryBlock);
    entry->setContentsMargins(0, 0, 0, 0);
    entry->setSpacing(int(Spacing::small));
    entry->addWidget(new QLabel(tr("Please enter your password below"), body));
    m_password = new PasswordField(tr("Password"), body);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setAccessibleName(tr("Password"));
    m_field = new ContinuousInputFieldContainer(
        m_viewModel->buttonState(), [this] { loginAction(); }, m_password, body);
    m_field->continueButton()->setAccessibleName(tr("Continue"));
    entry->addWidget(m_field);
    m_invalid = new QLabel(tr("Invalid Password"), body);
    m_invalid->setObjectName(QStringLiteral("invalidPassword"));
    QPalette red = m_invalid->palette();
    red.setColor(QPalette::WindowText, colorOf(ColorName::red));
    m_invalid->setPalette(red);
    QSizePolicy keepRoom = m_invalid->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_invalid->setSizePolicy(keepRoom);
    entry->addWidget(m_invalid);
    column->addWidget(entryBlock);
    column->addStretch();
    column->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OnboardingViewModifier(QString(), body, this));
    setWindowTitle(QString());
    // The header shows no title: a screen reader names the page by its heading.
    setAccessibleName(heading->text());

    connect(m_password, &QLineEdit::textEdited, m_viewModel, &LoginPasswordViewModel::setPassword);
    connect(m_password, &QLineEdit::returnPressed, this, &LoginPasswordView::loginAction);
    connect(m_viewModel, &LoginPasswordViewModel::stateChanged, this, &LoginPasswordView::refresh);
    connect(m_viewModel, &LoginPasswordViewModel::passwordChanged, this, &LoginPasswordView::refresh);
    refresh();
}

LoginPasswordView::~LoginPasswordView() = default;

void LoginPasswordView::refresh()
{
    m_field->setState(m_viewModel->buttonState());
    m_invalid->setVisible(m_viewModel->state().invalidPassword());
}

void LoginPasswordView::loginAction()
{
    if (!m_navigation)
        return;
    runDetached(m_viewModel->login(*m_navigation), QMLogger::generic(), QStringLiteral("Password sign-in"));
}

void LoginPasswordView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    m_password->setFocus();
}

} // namespace quillmar
