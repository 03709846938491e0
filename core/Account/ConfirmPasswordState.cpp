#include "core/Account/ConfirmPasswordState.h"

#include "core/Account/AuthenticationRecords.h"
#include "core/Account/LoginError.h"
#include "core/Foundation/CustomErrorTitleConvertible.h"
#include "core/Networking/NetworkRequest.h"

namespace quillmar {

QString ConfirmPasswordState::errorMessage() const
{
    const auto* failed = std::get_if<Error>(&m_case);
    return failed ? quillmar::errorMessage(failed->error) : QString();
}

QCoro::Task<ConfirmPasswordState> ConfirmPasswordState::confirmPassword(
    NetworkingClient& client, QString email, QString password)
{
    try {
        auto login = sendRecord(LoginRequest { email, password }, client);
        LoginResponse response = co_await std::move(login);
        co_return ConfirmPasswordState(Confirmed { std::move(response) });
    } catch (const LoginError& error) {
        switch (error.code()) {
        case LoginErrorCode::invalidEmail:
            co_return ConfirmPasswordState(InvalidEmail {});
        case LoginErrorCode::invalidPassword:
            co_return ConfirmPasswordState(InvalidPassword {});
        default:
            co_return ConfirmPasswordState(Error { std::current_exception() });
        }
    } catch (...) {
        co_return ConfirmPasswordState(Error { std::current_exception() });
    }
}

} // namespace quillmar
