#include "core/Account/AuthenticationClient.h"

#include "core/Networking/NetworkRequest.h"

// Each operation is one record sent as the record declares. They are plain functions handing back
// the task of `send`: g++ 12 destroys temporaries inside a `co_await` expression twice, so no record
// is built as a temporary under `co_await` here.
namespace quillmar {

AuthenticationClient::AuthenticationClient(std::shared_ptr<NetworkingClient> client)
    : m_client(std::move(client))
{
}

AuthenticationClient::~AuthenticationClient() = default;

QCoro::Task<LoginResponse> AuthenticationClient::performLogin(QString email, QString password)
{
    return send(LoginRequest { email, password }, *m_client);
}

QCoro::Task<RegisterUserResponse> AuthenticationClient::performRegisterUser(
    QString email, QString name, QString password)
{
    return send(RegisterUserRequest { email, name, password }, *m_client);
}

QCoro::Task<> AuthenticationClient::sendLowBatteryEmail(
    QString email, LockId lockId, SerialNumber keyId, int batteryPercent)
{
    return NetworkingClient::dropAnswer(
        send(SendLowBatteryEmailRequest { email, lockId, keyId, batteryPercent }, *m_client));
}

QCoro::Task<> AuthenticationClient::resendConfirmationEmail(QString email)
{
    return NetworkingClient::dropAnswer(send(ResendConfirmationEmailRequest { email }, *m_client));
}

QCoro::Task<GetUserIdResponse> AuthenticationClient::getUserId(QString email)
{
    return send(GetUserIdRequest { email }, *m_client);
}

} // namespace quillmar
