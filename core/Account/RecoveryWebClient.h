#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "core/Account/RecoveryRequests.h"

namespace quillmar {

class NetworkingClient;

// The recovery-code requests: each sends one record and passes every error on unchanged.
class RecoveryWebClient {
public:
    explicit RecoveryWebClient(std::shared_ptr<NetworkingClient> client);

    QCoro::Task<GetVaultKeyResponse> getRecoveryKey(LoginId loginId);
    QCoro::Task<GetVaultKeyResponse> getRecoveryKey(UserId userId, VaultSessionId token);
    QCoro::Task<> createRecoveryKey(LoginId loginId, GCMObject<KeyEncryptionKey> kek);
    QCoro::Task<> deleteRecoveryKey(LoginId loginId);

private:
    std::shared_ptr<NetworkingClient> m_client;
};

} // namespace quillmar
