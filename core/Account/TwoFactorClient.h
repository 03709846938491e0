#pragma once

#include <memory>
#include <optional>
#include <type_traits>

#include <QString>

#include "core/Account/TwoFactorWebProtocol.h"
#include "core/Networking/WebRequestError.h"

namespace quillmar {

class NetworkingClient;

// The second-factor calls, each one request through the shared networking client: the PIN calls to
// the main service, the push challenges to the gateway. The service container holds it under
// "twoFactorClient".
class TwoFactorClient : public TwoFactorWebProtocol {
public:
    explicit TwoFactorClient(std::shared_ptr<NetworkingClient> client);
    ~TwoFactorClient() override;

    QCoro::Task<> twoFactorCheck(UserId userId, VaultSessionId sessionId, QString pin) override;
    QCoro::Task<> twoFactorEnabled(UserId userId, VaultSessionId sessionId) override;
    QCoro::Task<> twoFactorSet(UserId userId, VaultSessionId sessionId, QString password, QString newPIN) override;
    QCoro::Task<> otpChallengeRequest(OTPChallengeRequest request) override;
    QCoro::Task<OTPChallengeResponse> otpChallengeResponse(OTPChallengeResponseRequest request) override;

    // The push-challenge gateway's base address; the process configuration's when none is set here.
    void setPushGatewayBaseURL(std::optional<QString> address) { m_pushGatewayBaseURL = std::move(address); }

private:
    // Without a gateway address the push-challenge calls fail as an address that cannot be formed.
    std::optional<QString> pushGatewayBaseURL() const;

    template <typename Result = void> static QCoro::Task<Result> failWith(WebRequestError error)
    {
        throw error;
        if constexpr (std::is_void_v<Result>) {
            co_return;
        } else {
            co_return Result {};
        }
    }

    std::shared_ptr<NetworkingClient> m_client;
    std::optional<QString> m_pushGatewayBaseURL;
};

} // namespace quillmar
