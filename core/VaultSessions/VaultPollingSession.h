#pragma once

#include <memory>

#include "core/VaultSessions/VaultStateManagerSession.h"

namespace quillmar {

class VaultSessionManager;

// The vault polling's view of one user's session manager: the same operations, without their results.
// Each holds the manager until it ends, whatever becomes of this view.
class VaultPollingSession final : public VaultStateManagerSession {
public:
    explicit VaultPollingSession(std::shared_ptr<VaultSessionManager> manager);

    QCoro::Task<std::optional<VaultSessionId>> sessionId() override;
    QCoro::Task<> resetSession() override;
    QCoro::Task<> reloadAllVaultObject() override;
    QCoro::Task<> updateVaultState(VaultState state) override;
    bool holdsChangesForNextState() const override;
    QCoro::Task<bool> getTwoFactorStatus() override;

private:
    std::shared_ptr<VaultSessionManager> m_manager;
};

} // namespace quillmar
