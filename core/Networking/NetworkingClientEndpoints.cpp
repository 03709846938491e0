#include "core/Networking/NetworkingClient.h"

#include "core/Networking/APIResponse.h"
#include "core/Networking/NetworkPaths.h"
#include "core/Networking/TwoFactorError.h"
#include "core/Networking/TwoFactorRequests.h"
#include "core/Networking/WebRequestError.h"

// The operations of the endpoint areas; each is one call of the object form of `makeRequest`. They
// are plain functions handing back its task: g++ 12 destroys temporaries inside a `co_await`
// expression twice, so no record or path is built as a temporary under `co_await` here.
namespace quillmar {

namespace {

const ExpectedError Login = ExpectedError::of<LoginError>();
const ExpectedError TwoFactor = ExpectedError::of<TwoFactorError>();

} // namespace

QCoro::Task<LoginResponse> NetworkingClient::performLogin(QString email, QString password)
{
    return makeRequest<LoginResponse>(networkPath(AuthenticationNetworkPaths::Login), HTTPMethod::Post,
        LoginRequest{email, password}, Login, APICredential::None, 0);
}

QCoro::Task<RegisterUserResponse> NetworkingClient::performRegisterUser(QString email, QString name, QString password)
{
    return makeRequest<RegisterUserResponse>(networkPath(AuthenticationNetworkPaths::Register), HTTPMethod::Put,
        RegisterUserRequest{email, name, password}, Login, APICredential::None, 0);
}

QCoro::Task<> NetworkingClient::sendLowBatteryEmail(QString email, LockId lockId, SerialNumber keyId, int batteryPercent)
{
    return dropAnswer(makeRequest<APIResponse>(networkPath(AuthenticationNetworkPaths::SendLowBattery),
        HTTPMethod::Post, SendLowBatteryEmailRequest{email, lockId, keyId, batteryPercent}, Login, APICredential::None,
        0));
}

QCoro::Task<> NetworkingClient::resendConfirmationEmail(QString email)
{
    return dropAnswer(makeRequest<APIResponse>(networkPath(AuthenticationNetworkPaths::ResendConfirmation),
        HTTPMethod::Post, ResendConfirmationEmailRequest{email}, Login, APICredential::None, 0));
}

QCoro::Task<GetUserIdResponse> NetworkingClient::getUserId(QString email)
{
    return makeRequest<GetUserIdResponse>(networkPath(AuthenticationNetworkPaths::GetUserId), HTTPMethod::Post,
        GetUserIdRequest{email}, Login, APICredential::None, 0);
}

QCoro::Task<> NetworkingClient::twoFactorCheck(UserId userId, VaultSessionId sessionId, QString pin)
{
    return dropAnswer(makeRequest<APIResponse>(networkPath(TwoFactorNetworkPaths::Check), HTTPMethod::Post,
        TwoFactorCheckRequest{sessionId, userId, pin}, TwoFactor, APICredential::None, 0));
}

QCoro::Task<> NetworkingClient::twoFactorEnabled(UserId userId, VaultSessionId sessionId)
{
    return dropAnswer(makeRequest<APIResponse>(networkPath(TwoFactorNetworkPaths::Enabled), HTTPMethod::Post,
        TwoFactorEnabledRequest{sessionId, userId}, TwoFactor, APICredential::None, 0));
}

QCoro::Task<> NetworkingClient::twoFactorSet(UserId userId, VaultSessionId sessionId, QString password, QString newPIN)
{
    return dropAnswer(makeRequest<APIResponse>(networkPath(TwoFactorNetworkPaths::Set), HTTPMethod::Post,
        TwoFactorSetRequest{sessionId, userId, password, newPIN}, TwoFactor, APICredential::None, 0));
}

QCoro::Task<> NetworkingClient::otpChallengeRequest(OTPChallengeRequest request)
{
    const std::optional<QString> gateway = pushGatewayBaseURL();
    if (!gateway) {
        return failWith(WebRequestError::invalidURL());
    }
    return dropAnswer(makeRequest<OTPResponse>(otpChallengePath(*gateway), HTTPMethod::Post, std::move(request),
        TwoFactor, APICredential::None, 0));
}

QCoro::Task<OTPChallengeResponse> NetworkingClient::otpChallengeResponse(OTPChallengeResponseRequest request)
{
    const std::optional<QString> gateway = pushGatewayBaseURL();
    if (!gateway) {
        return failWith<OTPChallengeResponse>(WebRequestError::invalidURL());
    }
    return makeRequest<OTPChallengeResponse>(otpChallengeResponsePath(*gateway), HTTPMethod::Post, std::move(request),
        TwoFactor, APICredential::None, 0);
}

std::optional<QString> NetworkingClient::pushGatewayBaseURL() const
{
    return m_pushGatewayBaseURL ? m_pushGatewayBaseURL : ServerConfiguration::process().pushGatewayBaseURL;
}

} // namespace quillmar
