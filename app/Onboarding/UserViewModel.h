#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Foundation/LoadingState.h"

namespace quillmar {

class AuthenticationWebProtocol;
class NetworkingClient;
class RecoveryWebClient;
class User;
class UserStore;

// The account pane's state for one signed-in account: its item count, whether it has a recovery
// code, its display name from the web service, whether group sharing still needs a signed key, and
// the two changes that first prove the typed password by a login (enable group sharing, delete every
// item).
class UserViewModel : public QObject {
    Q_OBJECT

public:
    struct Services {
        std::shared_ptr<NetworkingClient> client;
        std::shared_ptr<AuthenticationWebProtocol> authentication;
        std::shared_ptr<RecoveryWebClient> recoveryWeb;
        std::shared_ptr<UserStore> userStore;
    };

    UserViewModel(std::shared_ptr<User> user, Services services, QObject* parent = nullptr);

    const std::shared_ptr<User>& user() const { return m_user; }

    // Typed into the pane's password prompts; the operations read it and never clear it.
    QString password;
    // The pane shows its recovery-code sheet while this is true.
    bool showRecoveryCodeView() const { return m_showRecoveryCodeView; }
    void setShowRecoveryCodeView(bool show);

    const LoadingState<bool>& recoveryCodeState() const { return m_recoveryCodeState; }
    bool needToCreateSignedKey() const { return m_needToCreateSignedKey; }
    int numObjects() const { return m_numObjects; }

    // Takes a changed display name (saved) and whether the public key lacks its signature. A failed
    // request ends it silently; a failed name request sends no key request.
    QCoro::Task<> refreshAccount();
    // Loaded true: a code exists; "Invalid Request": none; anything else: the error.
    QCoro::Task<> refreshRecoveryCodeState();
    // Reports through banners.
    QCoro::Task<> enableGroupShare();
    // The items held when it starts; nothing at all without a loaded vault. Failures are logged and
    // shown as a banner.
    QCoro::Task<> deleteAllVaultObjects();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<User> m_user;
    Services m_services;
    bool m_showRecoveryCodeView = false;
    LoadingState<bool> m_recoveryCodeState = LoadingState<bool>::loading();
    bool m_needToCreateSignedKey = false;
    int m_numObjects = 0;
};

} // namespace quillmar
