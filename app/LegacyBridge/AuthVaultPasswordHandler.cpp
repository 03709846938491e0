#include "app/LegacyBridge/AuthVaultPasswordHandler.h"

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "app/LegacyBridge/LegacyRequestFields.h"
#include "app/LegacyBridge/LegacyWebSocketResponse.h"
#include "core/Account/AuthenticationWebProtocol.h"
#include "core/Account/LoginError.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"

namespace quillmar {

namespace {

WebSocketErrorCode statusForLoginFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const LoginError& error) {
        switch (error.code()) {
        case LoginErrorCode::invalidEmail:
            return WebSocketErrorCode::invalidUserId;
        case LoginErrorCode::invalidPassword:
        case LoginErrorCode::noPasswordSet:
            return WebSocketErrorCode::invalidPassword;
        case LoginErrorCode::unconfirmedEmail:
        case LoginErrorCode::emailAssociatedWithDifferentAccount:
            return WebSocketErrorCode::invalidRequest;
        }
    } catch (...) {
    }
    return WebSocketErrorCode::apiError;
}

} // namespace

AuthVaultPasswordHandler::AuthVaultPasswordHandler(std::function<void(const UserId&)> passwordConfirmed,
    std::shared_ptr<AuthenticationWebProtocol> authentication, std::shared_ptr<UserStore> userStore)
    : m_passwordConfirmed(std::move(passwordConfirmed))
    , m_authentication(std::move(authentication))
    , m_userStore(std::move(userStore))
{
}

QCoro::Task<LegacyMessages> AuthVaultPasswordHandler::handle(QByteArray data)
{
    const QJsonObject body = LegacyRequestFields::dataObject(data);
    const UserId userId(BridgeCredentialRecords::uuidField(body, QStringLiteral("userId")));
    QString password = BridgeCredentialRecords::textField(body, QStringLiteral("password"));

    const std::shared_ptr<User> user = m_userStore->getUser(userId);
    if (!user) {
        throw WebSocketError(WebSocketErrorCode::invalidUserId);
    }
    std::exception_ptr failure;
    try {
        auto login = m_authentication->performLogin(user->email(), std::move(password));
        co_await login;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        throw WebSocketError(statusForLoginFailure(failure));
    }
    if (m_passwordConfirmed) {
        m_passwordConfirmed(user->id());
    }
    co_return LegacyMessages { LegacyWebSocketResponse::status(WebSocketError(WebSocketErrorCode::success)) };
}

} // namespace quillmar
