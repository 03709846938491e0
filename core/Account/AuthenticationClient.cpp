#include "core/Account/AuthenticationClient.h"

#include "core/Account/LoginError.h"
#include "core/Networking/APIResponse.h"
#include "core/Networking/NetworkingClient.h"
#include "core/Networking/NetworkPaths.h"

// Each operation is one call of the object form of `makeRequest`. They are plain functions handing
// back its task: g++ 12 destroys temporaries inside a `co_await` expression twice, so no record or
// path is built as a temporary under `co_await` here.
namespace quillmar {

namespace {

const ExpectedError Login = ExpectedError::of<LoginError>();

} // namespace

AuthenticationClient::AuthenticationClient(std::shared_ptr<NetworkingClient> client)
    : m_client(std::move(client))
{
}

AuthenticationClient::~AuthenticationClient() = default;

QCoro::Task<LoginResponse> AuthenticationClient::performLogin(QString email, QString password)
{
    return m_client->makeRequest<LoginResponse>(
        networkPath(AuthenticationNetworkPaths::Login), HTTPMethod::Post,
        LoginRequest{email, password}, Login, APICredential::None, 0);
}

QCoro::Task<RegisterUserResponse> AuthenticationClient::performRegisterUser(
    QString email, QString name, QString password)
{
    return m_client->makeRequest<RegisterUserResponse>(
        networkPath(AuthenticationNetworkPaths::Register), HTTPMethod::Put,
        RegisterUserRequest{email, name, password}, Login, APICredential::None, 0);
}

QCoro::Task<> AuthenticationClient::sendLowBatteryEmail(
    QString email, LockId lockId, SerialNumber keyId, int batteryPercent)
{
    return NetworkingClient::dropAnswer(m_client->makeRequest<APIResponse>(
        networkPath(AuthenticationNetworkPaths::SendLowBattery),
        HTTPMethod::Post, SendLowBatteryEmailRequest{email, lockId, keyId, batteryPercent}, Login, APICredential::None,
        0));
}

QCoro::Task<> AuthenticationClient::resendConfirmationEmail(QString email)
{
    return NetworkingClient::dropAnswer(m_client->makeRequest<APIResponse>(
        networkPath(AuthenticationNetworkPaths::ResendConfirmation),
        HTTPMethod::Post, ResendConfirmationEmailRequest{email}, Login, APICredential::None, 0));
}

QCoro::Task<GetUserIdResponse> AuthenticationClient::getUserId(QString email)
{
    return m_client->makeRequest<GetUserIdResponse>(
        networkPath(AuthenticationNetworkPaths::GetUserId), HTTPMethod::Post,
        GetUserIdRequest{email}, Login, APICredential::None, 0);
}

} // namespace quillmar
