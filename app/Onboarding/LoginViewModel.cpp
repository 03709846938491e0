#include "app/Onboarding/LoginViewModel.h"

#include <algorithm>

#include <QPointer>

#include "core/Account/AuthenticationWebProtocol.h"
#include "core/Account/LoginError.h"
#include "core/Analytics/AppTracking.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/RegexUtil.h"
#include "core/Foundation/WebLinks.h"
#include "core/Networking/APIError.h"
#include "platform/UrlOpener/UrlOpener.h"

namespace quillmar {

namespace login_detail {

// Why `email` (trimmed) cannot be an address worth asking the service about, or nothing. Such text
// would otherwise count as an unknown address and open the registration page with it.
QString emailError(const QString& email)
{
    if (email.isEmpty())
        return QStringLiteral("Please Enter Email Address");
    const bool hasControl
        = std::any_of(email.cbegin(), email.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
    return hasControl ? QStringLiteral("Email Address Contains Invalid Characters") : QString();
}

} // namespace login_detail

LoginViewModel::LoginViewModel(std::shared_ptr<AuthenticationWebProtocol> authentication,
    std::shared_ptr<AppTracking> tracker, std::shared_ptr<platform::UrlOpener> urlOpener, QObject* parent)
    : QObject(parent)
    , m_authentication(std::move(authentication))
    , m_tracker(std::move(tracker))
    , m_urlOpener(std::move(urlOpener))
{
}

LoginViewModel::~LoginViewModel() = default;

void LoginViewModel::setEmail(const QString& email)
{
    if (m_email != email) {
        m_email = email;
        Q_EMIT emailChanged();
    }
    setEmailError(QString());
    checkEmail();
}

void LoginViewModel::setEmailError(const QString& error)
{
    if (m_emailError == error)
        return;
    m_emailError = error;
    Q_EMIT emailErrorChanged();
}

void LoginViewModel::checkEmail()
{
    if (m_buttonState == ContinuousInputButtonState::loading)
        return;
    setButtonState(
        RegexUtil::isEmail(m_email) ? ContinuousInputButtonState::enabled : ContinuousInputButtonState::disabled);
}

void LoginViewModel::setButtonState(ContinuousInputButtonState state)
{
    if (m_buttonState == state)
        return;
    m_buttonState = state;
    Q_EMIT buttonStateChanged();
}

QCoro::Task<OnboardingNavigationViewModel::Destination> LoginViewModel::probeAccount()
{
    // Trimmed once here, so that a stray space neither sends an existing account to the
    // registration page nor reaches the password step. Letter case stays as typed.
    const QString email = trimmedEmail();
    const std::shared_ptr<AppTracking> tracker = m_tracker;
    const std::shared_ptr<AuthenticationWebProtocol> authentication = m_authentication;
    try {
        auto login = authentication->performLogin(email, QString());
        co_await login;
    } catch (const LoginError& error) {
        switch (error.code()) {
        case LoginErrorCode::invalidPassword:
        case LoginErrorCode::unconfirmedEmail:
        case LoginErrorCode::noPasswordSet:
            co_return OnboardingNavigationViewModel::Destination::Password { email };
        case LoginErrorCode::invalidEmail:
        case LoginErrorCode::emailAssociatedWithDifferentAccount:
            tracker->logFailedRequest(
                RequestEvent::tryLogin, QVariantMap { { QStringLiteral("error"), error.userMessage() } });
            throw;
        }
        throw;
    }
    // An empty password must never open an account: the service misbehaved.
    tracker->logSuccessfulRequest(RequestEvent::tryLogin);
    tracker->logFailedRequest(RequestEvent::tryLogin,
        QVariantMap { { QStringLiteral("error"), QStringLiteral("Login should have failed") } });
    throw APIError(APIErrorCode::invalidRequest);
}

QCoro::Task<> LoginViewModel::continueSignIn(OnboardingNavigationViewModel& navigation)
{
    // A second press while a probe runs would start a second flow on the same stack.
    if (m_buttonState == ContinuousInputButtonState::loading)
        co_return;
    if (const QString error = login_detail::emailError(trimmedEmail()); !error.isEmpty()) {
        setEmailError(error);
        Q_EMIT focusRequested();
        co_return;
    }
    setEmailError(QString());
    setButtonState(ContinuousInputButtonState::loading);
    QPointer<LoginViewModel> self(this);
    QPointer<OnboardingNavigationViewModel> stack(&navigation);
    std::optional<OnboardingNavigationViewModel::Destination> next;
    std::exception_ptr failure;
    bool registerAddress = false;
    try {
        auto probe = probeAccount();
        next = co_await probe;
    } catch (const LoginError& error) {
        if (error.code() == LoginErrorCode::invalidEmail)
            registerAddress = true;
        else
            failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (next && stack) {
        stack->push(*next);
    } else if (registerAddress) {
        // The sign-up page has the address filled in; without a browser the user opens it by hand.
        const QUrl page = WebLinks::registerUser(trimmedEmail());
        BannerView::openAddress(*m_urlOpener, page);
    } else if (failure) {
        Q_EMIT focusRequested();
        BannerView::showError(std::nullopt, failure);
    }
    setButtonState(ContinuousInputButtonState::enabled);
}

} // namespace quillmar
