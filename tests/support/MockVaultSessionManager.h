#pragma once

#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

// A user's vault session that has no session and reaches no web service: it holds no session id and
// no item store, lists no items, and refuses every request with `APIError` invalidRequest without
// running it, so every operation built on requests fails the same way. For a test that needs a
// session which answers, `ScriptedVaultSessionManager` scripts one.
class MockVaultSessionManager : public VaultSessionManager {
public:
    explicit MockVaultSessionManager(const std::shared_ptr<User>& user = nullptr);

    std::optional<VaultSessionId> sessionId() const override { return std::nullopt; }
    QCoro::Task<std::optional<VaultSessionId>> readSessionId() override;
    std::shared_ptr<VaultObjectStore> vaultObjectStore() const override { return nullptr; }
    QCoro::Task<Objects> getAllVaultObjects() override;
    QCoro::Task<> makeRequest(Operation operation) override;
};

} // namespace quillmar
