#include "app/Onboarding/ConfirmEmailViewModel.h"

#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "core/Account/AuthenticationWebProtocol.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/Timer.h"

namespace quillmar {

ConfirmEmailViewModel::ConfirmEmailViewModel(QString email, QString password,
    std::shared_ptr<AuthenticationWebProtocol> authentication, std::shared_ptr<Clock> clock,
    OnboardingNavigationViewModel& navigation, QObject* parent)
    : QObject(parent)
    , m_email(std::move(email))
    , m_password(std::move(password))
    , m_authentication(std::move(authentication))
    , m_clock(std::move(clock))
    , m_navigation(&navigation)
{
}

ConfirmEmailViewModel::~ConfirmEmailViewModel()
{
    m_password.fill(QChar(u'\0'));
    m_password.clear();
}

void ConfirmEmailViewModel::start()
{
    if (m_timer || m_confirmed)
        return;
    m_timer = m_clock->createTimer(this);
    m_timer->setInterval(CheckInterval);
    connect(m_timer, &Timer::timeout, this, [this] { checkConfirmation(); });
    m_timer->start();
}

QCoro::Task<> ConfirmEmailViewModel::checkConfirmation()
{
    // A slow sign-in must not overlap the next tick: two successes would push two screens.
    if (m_checking || m_confirmed)
        co_return;
    m_checking = true;
    QPointer<ConfirmEmailViewModel> self(this);
    const std::shared_ptr<AuthenticationWebProtocol> authentication = m_authentication;
    std::optional<LoginResponse> login;
    try {
        auto attempt = authentication->performLogin(m_email, m_password);
        login = co_await attempt;
    } catch (...) {
        // Not confirmed yet, or the service could not answer: the next tick tries again.
    }
    if (!self)
        co_return;
    m_checking = false;
    if (!login)
        co_return;
    m_confirmed = true;
    if (m_timer)
        m_timer->stop();
    // The password has done its work.
    m_password.fill(QChar(u'\0'));
    m_password.clear();
    if (m_navigation)
        m_navigation->push(OnboardingNavigationViewModel::Destination::ChooseKeyType { *login });
    Q_EMIT confirmed();
}

QCoro::Task<> ConfirmEmailViewModel::resendConfirmationEmail()
{
    if (m_resending)
        co_return;
    m_resending = true;
    QPointer<ConfirmEmailViewModel> self(this);
    const std::shared_ptr<AuthenticationWebProtocol> authentication = m_authentication;
    try {
        auto request = authentication->resendConfirmationEmail(m_email);
        co_await request;
        BannerView::showSuccess(QString(), QStringLiteral("Confirmation email sent"));
    } catch (const std::exception& error) {
        BannerView::showError(std::nullopt, error);
    } catch (...) {
        BannerView::showError(std::nullopt, std::current_exception());
    }
    if (self)
        m_resending = false;
}

} // namespace quillmar
