#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <qcoro/qcorotask.h>

#include "core/Account/TwoFactorChecker.h"

namespace quillmar {

class User;
class VaultObject;

// Behind one item's detail screen: gates revealing and copying the item's secrets behind its
// two-factor protection and records each copy that passes as a use of the item, saved at once
// through the user's vault session manager. A failed save is only logged; the use stays on the item
// for its next save. Main thread only.
class PasswordDetailViewModel : public QObject {
    Q_OBJECT

public:
    enum class SecureFieldAction { showPassword, copyPassword };

    struct Services {
        std::shared_ptr<platform::SettingsStore> settings;
        TwoFactorChecker::BiometricFactory makeBiometric;
    };

    PasswordDetailViewModel(std::shared_ptr<VaultObject> vaultObject, std::shared_ptr<User> user, Services services,
        QObject* parent = nullptr);

    const std::shared_ptr<VaultObject>& vaultObject() const { return m_vaultObject; }
    const std::shared_ptr<User>& user() const { return m_user; }
    TwoFactorChecker& twoFactor() const { return *m_twoFactor; }

    // Runs `callback` (the row's own reveal or copy) once the item's gate is passed: at once for an
    // unprotected item, else after the PIN or biometrics, or never. A copy then records a use.
    void handleSecureFieldAction(SecureFieldAction action, std::function<void()> callback);

private:
    static QCoro::Task<> recordCopyUsage(std::shared_ptr<VaultObject> object, std::shared_ptr<User> user);

    std::shared_ptr<VaultObject> m_vaultObject;
    std::shared_ptr<User> m_user;
    Services m_services;
    TwoFactorChecker* m_twoFactor;
};

} // namespace quillmar
