#pragma once

#include <exception>
#include <functional>

#include <QStringList>

#include "core/Account/VaultSessionManagerProtocol.h"

namespace quillmar {

// A user's vault session manager without a web service: records what it was asked and answers as
// scripted. Unscripted calls succeed (an empty vault, a PIN set, every PIN accepted).
class MockVaultSessionManager : public VaultSessionManagerProtocol {
public:
    QCoro::Task<QList<std::shared_ptr<VaultObject>>> getAllVaultObjects() override;
    QCoro::Task<bool> getTwoFactorStatus() override;
    QCoro::Task<> confirmPin(QString pin) override;
    QCoro::Task<> setTwoFactorPIN(QString password, QString newPin) override;

    // Scripting: the next call of any operation throws `failure` (once).
    void failNext(std::exception_ptr failure) { m_failure = std::move(failure); }
    bool twoFactorStatus = true;

    int getAllVaultObjectsCalls = 0;
    QStringList confirmedPins;
    QStringList newPins;

private:
    void throwIfScripted();

    std::exception_ptr m_failure;
};

} // namespace quillmar
