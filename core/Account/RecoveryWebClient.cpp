#include "core/Account/RecoveryWebClient.h"

#include "core/Networking/NetworkRequest.h"

namespace quillmar {

RecoveryWebClient::RecoveryWebClient(std::shared_ptr<NetworkingClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<GetVaultKeyResponse> RecoveryWebClient::getRecoveryKey(LoginId loginId)
{
    return send(GetRecoveryCodeLoginRequest { loginId }, *m_client);
}

QCoro::Task<GetVaultKeyResponse> RecoveryWebClient::getRecoveryKey(UserId userId, VaultSessionId token)
{
    return send(GetRecoveryCodeSessionRequest { userId, token }, *m_client);
}

QCoro::Task<> RecoveryWebClient::createRecoveryKey(LoginId loginId, GCMObject<KeyEncryptionKey> kek)
{
    auto task = send(CreateRecoveryCodeRequest { loginId, std::move(kek) }, *m_client);
    co_await task;
}

QCoro::Task<> RecoveryWebClient::deleteRecoveryKey(LoginId loginId)
{
    auto task = send(DeleteRecoveryCodeLoginRequest { loginId }, *m_client);
    co_await task;
}

} // namespace quillmar
