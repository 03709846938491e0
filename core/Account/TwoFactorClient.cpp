#include "core/Account/TwoFactorClient.h"

#include "core/Account/TwoFactorError.h"
#include "core/Account/TwoFactorRequests.h"
#include "core/Networking/NetworkRequest.h"
#include "core/Networking/ServerConfiguration.h"

// Like the other endpoint areas, each operation hands back the task of `send` (or, for the gateway,
// of `makeRequest`) without awaiting it, so that nothing is built as a temporary under `co_await`.
namespace quillmar {

namespace {

const ExpectedError TwoFactor = ExpectedError::of<TwoFactorError>();

// The gateway's endpoints carry no name of their own: nothing is logged by name for them.
NetworkPath gatewayPath(QStringView path, const QString& gatewayBaseAddress)
{
    return { QString(), path.toString(), gatewayBaseAddress };
}

} // namespace

TwoFactorClient::TwoFactorClient(std::shared_ptr<NetworkingClient> client)
    : m_client(std::move(client))
{
}

TwoFactorClient::~TwoFactorClient() = default;

QCoro::Task<> TwoFactorClient::twoFactorCheck(UserId userId, VaultSessionId sessionId, QString pin)
{
    return NetworkingClient::dropAnswer(send(TwoFactorCheckRequest { sessionId, userId, pin }, *m_client));
}

QCoro::Task<> TwoFactorClient::twoFactorEnabled(UserId userId, VaultSessionId sessionId)
{
    return NetworkingClient::dropAnswer(send(TwoFactorEnabledRequest { sessionId, userId }, *m_client));
}

QCoro::Task<> TwoFactorClient::twoFactorSet(UserId userId, VaultSessionId sessionId, QString password, QString newPIN)
{
    return NetworkingClient::dropAnswer(send(TwoFactorSetRequest { sessionId, userId, password, newPIN }, *m_client));
}

QCoro::Task<> TwoFactorClient::otpChallengeRequest(OTPChallengeRequest request)
{
    const std::optional<QString> gateway = pushGatewayBaseURL();
    if (!gateway) {
        return failWith(WebRequestError::invalidURL());
    }
    return NetworkingClient::dropAnswer(
        m_client->makeRequest<OTPResponse>(gatewayPath(OTPChallengeRequest::gatewayPath, *gateway), HTTPMethod::post,
            std::move(request), TwoFactor, APICredential::none, 0));
}

QCoro::Task<OTPChallengeResponse> TwoFactorClient::otpChallengeResponse(OTPChallengeResponseRequest request)
{
    const std::optional<QString> gateway = pushGatewayBaseURL();
    if (!gateway) {
        return failWith<OTPChallengeResponse>(WebRequestError::invalidURL());
    }
    return m_client->makeRequest<OTPChallengeResponse>(gatewayPath(OTPChallengeResponseRequest::gatewayPath, *gateway),
        HTTPMethod::post, std::move(request), TwoFactor, APICredential::none, 0);
}

std::optional<QString> TwoFactorClient::pushGatewayBaseURL() const
{
    return m_pushGatewayBaseURL ? m_pushGatewayBaseURL : ServerConfiguration::process().pushGatewayBaseURL;
}

} // namespace quillmar
