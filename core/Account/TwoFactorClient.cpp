#include "core/Account/TwoFactorClient.h"

#include "core/Account/TwoFactorError.h"
#include "core/Account/TwoFactorRequests.h"
#include "core/Networking/APIResponse.h"
#include "core/Networking/NetworkingClient.h"
#include "core/Networking/NetworkPaths.h"
#include "core/Networking/ServerConfiguration.h"

// Like the other endpoint areas, each operation hands back the task of the object form of
// `makeRequest` without awaiting it, so that nothing is built as a temporary under `co_await`.
namespace quillmar {

namespace {

const ExpectedError TwoFactor = ExpectedError::of<TwoFactorError>();

} // namespace

TwoFactorClient::TwoFactorClient(std::shared_ptr<NetworkingClient> client)
    : m_client(std::move(client))
{
}

TwoFactorClient::~TwoFactorClient() = default;

QCoro::Task<> TwoFactorClient::twoFactorCheck(UserId userId, VaultSessionId sessionId, QString pin)
{
    return NetworkingClient::dropAnswer(m_client->makeRequest<APIResponse>(
        networkPath(TwoFactorNetworkPaths::Check), HTTPMethod::Post,
        TwoFactorCheckRequest{sessionId, userId, pin}, TwoFactor, APICredential::None, 0));
}

QCoro::Task<> TwoFactorClient::twoFactorEnabled(UserId userId, VaultSessionId sessionId)
{
    return NetworkingClient::dropAnswer(m_client->makeRequest<APIResponse>(
        networkPath(TwoFactorNetworkPaths::Enabled), HTTPMethod::Post,
        TwoFactorEnabledRequest{sessionId, userId}, TwoFactor, APICredential::None, 0));
}

QCoro::Task<> TwoFactorClient::twoFactorSet(UserId userId, VaultSessionId sessionId, QString password, QString newPIN)
{
    return NetworkingClient::dropAnswer(m_client->makeRequest<APIResponse>(
        networkPath(TwoFactorNetworkPaths::Set), HTTPMethod::Post,
        TwoFactorSetRequest{sessionId, userId, password, newPIN}, TwoFactor, APICredential::None, 0));
}

QCoro::Task<> TwoFactorClient::otpChallengeRequest(OTPChallengeRequest request)
{
    const std::optional<QString> gateway = pushGatewayBaseURL();
    if (!gateway) {
        return failWith(WebRequestError::invalidURL());
    }
    return NetworkingClient::dropAnswer(m_client->makeRequest<OTPResponse>(
        otpChallengePath(*gateway), HTTPMethod::Post, std::move(request),
        TwoFactor, APICredential::None, 0));
}

QCoro::Task<OTPChallengeResponse> TwoFactorClient::otpChallengeResponse(OTPChallengeResponseRequest request)
{
    const std::optional<QString> gateway = pushGatewayBaseURL();
    if (!gateway) {
        return failWith<OTPChallengeResponse>(WebRequestError::invalidURL());
    }
    return m_client->makeRequest<OTPChallengeResponse>(
        otpChallengeResponsePath(*gateway), HTTPMethod::Post, std::move(request),
        TwoFactor, APICredential::None, 0);
}

std::optional<QString> TwoFactorClient::pushGatewayBaseURL() const
{
    return m_pushGatewayBaseURL ? m_pushGatewayBaseURL : ServerConfiguration::process().pushGatewayBaseURL;
}

} // namespace quillmar
