#include "core/Account/ConfirmPasswordState.h"

#include "core/Account/AuthenticationWebProtocol.h"
#include "core/Account/LoginError.h"
#include "core/Foundation/CustomErrorTitleConvertible.h"
#include "core/Foundation/ServiceKeys.h"

namespace quillmar {

QString ConfirmPasswordState::errorMessage() const
{
    const auto* failed = std::get_if<Error>(&m_case);
    return failed ? quillmar::errorMessage(failed->error) : QString();
}

QCoro::Task<ConfirmPasswordState> ConfirmPasswordState::confirmPassword(
    AuthenticationWebProtocol& client, QString email, QString password)
{
    try {
        auto login = client.performLogin(email, password);
        LoginResponse response = co_await std::move(login);
        co_return ConfirmPasswordState(Confirmed{std::move(response)});
    } catch (const LoginError& error) {
        switch (error.code()) {
        case LoginErrorCode::invalidEmail:
            co_return ConfirmPasswordState(InvalidEmail{});
        case LoginErrorCode::invalidPassword:
            co_return ConfirmPasswordState(InvalidPassword{});
        default:
            co_return ConfirmPasswordState(Error{std::current_exception()});
        }
    } catch (...) {
        co_return ConfirmPasswordState(Error{std::current_exception()});
    }
}

QCoro::Task<ConfirmPasswordState> ConfirmPasswordState::confirmPassword(QString email, QString password)
{
    const std::shared_ptr<AuthenticationWebProtocol> client
        = ServiceContainer::shared().resolve(ServiceKeys::authenticationClient);
    auto confirming = confirmPassword(*client, std::move(email), std::move(password));
    co_return co_await std::move(confirming);
}

} // namespace quillmar
