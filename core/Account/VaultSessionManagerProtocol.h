#pragma once

#include <memory>

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quillmar {

class VaultObject;

// What an account needs of its live vault session: one per user, made for that user by the vault
// session layer, which supplies the user's current vault session id to each call.
class VaultSessionManagerProtocol {
public:
    virtual ~VaultSessionManagerProtocol() = default;

    // Loads every item of the user's vault from the web service.
    virtual QCoro::Task<QList<std::shared_ptr<VaultObject>>> getAllVaultObjects() = 0;

    // Whether the account has a two-factor PIN: false when the web service answers that none is set,
    // every other failure thrown.
    virtual QCoro::Task<bool> getTwoFactorStatus() = 0;
    // Has the web service check the PIN; a wrong one throws TwoFactorError `invalidPin`.
    virtual QCoro::Task<> confirmPin(QString pin) = 0;
    // Stores a new PIN, authorised by the account password.
    virtual QCoro::Task<> setTwoFactorPIN(QString password, QString newPin) = 0;
};

} // namespace quillmar
