#include "app/Onboarding/LoginPasswordViewModel.h"

#include <QPointer>

#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "core/Account/AuthenticationWebProtocol.h"
#include "core/Account/LoginError.h"
#include "core/DesignKit/BannerView.h"

namespace quillmar {

LoginPasswordViewModel::LoginPasswordViewModel(
    QString email, Kind kind, std::shared_ptr<AuthenticationWebProtocol> authentication, QObject* parent)
    : QObject(parent)
    , m_email(std::move(email))
    , m_kind(kind)
    , m_authentication(std::move(authentication))
{
}

LoginPasswordViewModel::~LoginPasswordViewModel() = default;

void LoginPasswordViewModel::setPassword(const QString& password)
{
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
    Q_EMIT stateChanged();
}

ContinuousInputButtonState LoginPasswordViewModel::buttonState() const
{
    if (m_state.isLoading())
        return ContinuousInputButtonState::loading;
    return m_password.isEmpty() ? ContinuousInputButtonState::disabled : ContinuousInputButtonState::enabled;
}

void LoginPasswordViewModel::setState(ConfirmPasswordState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

QCoro::Task<LoginPasswordViewModel::Result> LoginPasswordViewModel::authenticate()
{
    const std::shared_ptr<AuthenticationWebProtocol> authentication = m_authentication;
    const QString email = m_email;
    const QString password = m_password;
    try {
        auto attempt = authentication->performLogin(email, password);
        LoginResponse response = co_await attempt;
        co_return Success { std::move(response) };
    } catch (const LoginError& error) {
        if (error.code() == LoginErrorCode::invalidPassword)
            co_return InvalidPassword {};
        if (error.code() == LoginErrorCode::unconfirmedEmail)
            co_return ConfirmEmail {};
        throw;
    }
}

QCoro::Task<> LoginPasswordViewModel::login(OnboardingNavigationViewModel& navigation)
{
    // A double press must not sign in twice and push two screens.
    if (m_state.isLoading())
        co_return;
    setState(ConfirmPasswordState(ConfirmPasswordState::Loading {}));
    QPointer<LoginPasswordViewModel> self(this);
    QPointer<OnboardingNavigationViewModel> stack(&navigation);
    const QString typedPassword = m_password;
    std::optional<Result> result;
    std::exception_ptr failure;
    try {
        auto attempt = authenticate();
        result = co_await attempt;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        setState(ConfirmPasswordState(ConfirmPasswordState::Error { failure }));
        BannerView::showError(std::nullopt, failure);
        co_return;
    }
    using Destination = OnboardingNavigationViewModel::Destination;
    if (const auto* success = std::get_if<Success>(&*result)) {
        setState(ConfirmPasswordState(ConfirmPasswordState::Confirmed { success->login }));
        if (!stack)
            co_return;
        if (m_kind == Kind::addLock)
            stack->push(Destination::DownloadLockApp { success->login });
        else
            stack->push(Destination::ChooseKeyType { success->login });
    } else if (std::holds_alternative<InvalidPassword>(*result)) {
        setState(ConfirmPasswordState(ConfirmPasswordState::InvalidPassword {}));
    } else {
        // Back to `initial`: left `loading`, the control would be dead when the user comes back.
        setState(ConfirmPasswordState(ConfirmPasswordState::Initial {}));
        if (stack)
            stack->push(Destination::ConfirmEmail { m_email, typedPassword });
    }
}

} // namespace quillmar
