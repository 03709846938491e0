#include "app/Onboarding/RegisterUserViewModel.h"

#include <QPointer>

#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "core/Account/AuthenticationWebProtocol.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/Graphemes.h"

namespace quillmar {

namespace register_detail {

// White space other than line breaks, at both ends: tabs and the space separators. Vertical tab, form
// feed, next line and the line and paragraph separators break lines and are kept, like line feeds.
QString trimmedName(const QString& name)
{
    const auto isTrimmed = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && isTrimmed(name.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(name.at(end - 1)))
        --end;
    return name.mid(begin, end - begin);
}

} // namespace register_detail

RegisterUserViewModel::RegisterUserViewModel(
    QString email, std::shared_ptr<AuthenticationWebProtocol> authentication, QObject* parent)
    : QObject(parent)
    , m_email(std::move(email))
    , m_authentication(std::move(authentication))
{
}

RegisterUserViewModel::~RegisterUserViewModel() = default;

void RegisterUserViewModel::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

void RegisterUserViewModel::setPassword(const QString& password)
{
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
}

void RegisterUserViewModel::setConfirmPassword(const QString& confirmPassword)
{
    if (m_confirmPassword == confirmPassword)
        return;
    m_confirmPassword = confirmPassword;
    Q_EMIT confirmPasswordChanged();
}

void RegisterUserViewModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

bool RegisterUserViewModel::validate()
{
    m_nameError.clear();
    m_passwordError.clear();
    m_confirmPasswordError.clear();
    setName(register_detail::trimmedName(m_name));
    bool valid = false;
    if (m_name.isEmpty())
        m_nameError = QStringLiteral("Please Enter Name");
    else if (Graphemes::count(m_password) < MinimumPasswordLength)
        m_passwordError = QStringLiteral("Password Must Be At Least 8 Characters");
    else if (m_password != m_confirmPassword)
        m_confirmPasswordError = QStringLiteral("Password Do Not Match");
    else
        valid = true;
    Q_EMIT errorsChanged();
    return valid;
}

QCoro::Task<std::optional<LoginError>> RegisterUserViewModel::registerUser()
{
    const std::shared_ptr<AuthenticationWebProtocol> authentication = m_authentication;
    try {
        auto request = authentication->performRegisterUser(m_email, m_name, m_password);
        co_await request;
    } catch (const LoginError& refusal) {
        co_return refusal;
    }
    co_return std::nullopt;
}

QCoro::Task<> RegisterUserViewModel::submit(OnboardingNavigationViewModel& navigation)
{
    // A double press must not register the account twice.
    if (m_busy || !validate())
        co_return;
    setBusy(true);
    QPointer<RegisterUserViewModel> self(this);
    QPointer<OnboardingNavigationViewModel> stack(&navigation);
    const QString email = m_email;
    const QString password = m_password;
    try {
        auto request = registerUser();
        const std::optional<LoginError> refusal = co_await request;
        if (refusal)
            BannerView::showError(std::nullopt, *refusal);
        else if (stack)
            stack->push(OnboardingNavigationViewModel::Destination::ConfirmEmail { email, password });
    } catch (const std::exception& error) {
        BannerView::showError(std::nullopt, error);
    } catch (...) {
        BannerView::showError(std::nullopt, std::current_exception());
    }
    if (self)
        setBusy(false);
}

} // namespace quillmar
