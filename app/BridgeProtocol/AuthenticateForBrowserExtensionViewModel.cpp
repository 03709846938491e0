#include "app/BridgeProtocol/AuthenticateForBrowserExtensionViewModel.h"

#include <QPointer>

#include "core/Account/User.h"
#include "core/Account/UserStore.h"

namespace quillmar {

AuthenticateForBrowserExtensionViewModel::AuthenticateForBrowserExtensionViewModel(
    std::shared_ptr<UserStore> userStore, std::shared_ptr<NetworkingClient> client, QObject* parent)
    : QObject(parent)
    , m_userStore(std::move(userStore))
    , m_client(std::move(client))
{
}

void AuthenticateForBrowserExtensionViewModel::setPassword(const QString& password)
{
    if (m_password == password) {
        return;
    }
    m_password = password;
    Q_EMIT passwordChanged();
}

bool AuthenticateForBrowserExtensionViewModel::showsError() const
{
    const auto& value = m_state.value();
    return std::holds_alternative<ConfirmPasswordState::InvalidPassword>(value)
        || std::holds_alternative<ConfirmPasswordState::InvalidEmail>(value)
        || std::holds_alternative<ConfirmPasswordState::Error>(value);
}

void AuthenticateForBrowserExtensionViewModel::setState(ConfirmPasswordState state, QString errorMessage)
{
    m_state = std::move(state);
    m_errorMessage = std::move(errorMessage);
    Q_EMIT stateChanged();
}

void AuthenticateForBrowserExtensionViewModel::reset()
{
    setPassword(QString());
    setState(ConfirmPasswordState(), QString());
}

QCoro::Task<bool> AuthenticateForBrowserExtensionViewModel::authenticate(std::shared_ptr<User> user)
{
    // One check at a time: a second Return would send the password again and race the first answer.
    if (m_state.isLoading()) {
        co_return false;
    }
    setState(ConfirmPasswordState(ConfirmPasswordState::Loading {}), m_errorMessage);
    QPointer<AuthenticateForBrowserExtensionViewModel> self(this);
    auto checking = ConfirmPasswordState::confirmPassword(*m_client, user->email(), m_password);
    ConfirmPasswordState result = co_await checking;
    if (!self) {
        co_return false;
    }
    const auto& value = result.value();
    if (std::holds_alternative<ConfirmPasswordState::Confirmed>(value)) {
        setState(std::move(result), QString());
        setPassword(QString());
        user->passwordConfirmed();
        m_userStore->saveUsers();
        co_return true;
    }
    QString message;
    if (std::holds_alternative<ConfirmPasswordState::InvalidPassword>(value)) {
        message = QStringLiteral("Invalid Password");
    } else if (std::holds_alternative<ConfirmPasswordState::InvalidEmail>(value)) {
        message = QStringLiteral("Invalid Email Address");
    } else {
        message = result.errorMessage();
    }
    setState(std::move(result), message);
    co_return false;
}

} // namespace quillmar
