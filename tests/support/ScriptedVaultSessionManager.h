#pragma once

#include <exception>
#include <functional>

#include <QStringList>

#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

// A user's vault session manager without a web service: records what it was asked and answers as
// scripted. Unscripted calls succeed (an empty vault, a PIN set, every PIN accepted). Requests run
// their body at once with `scriptedSessionId`; the operations built on them run as the real manager's.
class ScriptedVaultSessionManager : public VaultSessionManager {
public:
    explicit ScriptedVaultSessionManager(const std::shared_ptr<User>& user = nullptr);

    std::optional<VaultSessionId> sessionId() const override { return scriptedSessionId; }
    QCoro::Task<std::optional<VaultSessionId>> readSessionId() override { co_return scriptedSessionId; }
    std::shared_ptr<VaultObjectStore> vaultObjectStore() const override { return store; }
    QCoro::Task<Objects> getAllVaultObjects() override;
    QCoro::Task<> makeRequest(Operation operation) override;

    QCoro::Task<bool> getTwoFactorStatus() override;
    QCoro::Task<> confirmPin(QString pin) override;
    QCoro::Task<> setTwoFactorPIN(QString password, QString newPin) override;

    // Scripting: the next call of any operation throws `failure` (once).
    void failNext(std::exception_ptr failure) { m_failure = std::move(failure); }
    bool twoFactorStatus = true;
    VaultSessionId scriptedSessionId;
    std::shared_ptr<VaultObjectStore> store;
    Objects objects;

    int getAllVaultObjectsCalls = 0;
    int makeRequestCalls = 0;
    QStringList confirmedPins;
    QStringList newPins;

private:
    void throwIfScripted();

    std::exception_ptr m_failure;
};

} // namespace quillmar
