#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPromise>

#include <qcoro/qcorotask.h>

#include "app/Pairing/PairingCentralManager.h"
#include "base/Error.h"
#include "core/Account/LoginResponse.h"
#include "core/Crypto/PEM.h"
#include "core/VaultSessions/DecryptedVaultKey.h"

namespace quillmar {

class CachedKeyStore;
class DiscoveredDevice;
class FobCentralManagerProtocol;
class KeyAuthCentralManagerProtocol;
class Key;
class LocalLockId;
class User;
class UserStore;
class VaultKeyService;
class VaultWebProtocol;

// The model of the screen that pairs one found key: runs the radio pairing, has the vault key reach
// the key, adds it to the account and to the running key managers, and says where the user goes next.
class PairingKeyViewModel : public QObject {
    Q_OBJECT

public:
    class PairingError : public Error {
    public:
        enum class Code { needRecoveryCode, needRecoveryCodeForFirstTimePair };

        // The key is paired over the radio but the vault key could not reach it.
        static PairingError needRecoveryCode(
            std::shared_ptr<User> user, std::shared_ptr<Key> key, PEM::PublicKey publicKey, bool isFirstTime);
        // Before a first pairing: this computer cannot reach the vault.
        static PairingError needRecoveryCodeForFirstTimePair();

        Code code() const { return m_code; }
        const std::shared_ptr<User>& user() const { return m_user; }
        const std::shared_ptr<Key>& key() const { return m_key; }
        const std::optional<PEM::PublicKey>& publicKey() const { return m_publicKey; }
        bool isFirstTime() const { return m_isFirstTime; }

    private:
        PairingError(Code code, QString message)
            : Error(std::move(message))
            , m_code(code)
        {
        }

        Code m_code;
        std::shared_ptr<User> m_user;
        std::shared_ptr<Key> m_key;
        std::optional<PEM::PublicKey> m_publicKey;
        bool m_isFirstTime = false;
    };

    struct Services {
        std::shared_ptr<UserStore> userStore;
        std::shared_ptr<VaultWebProtocol> vaultWeb;
        std::shared_ptr<CachedKeyStore> cachedKeys;
        std::shared_ptr<VaultKeyService> vaultKeyService;
        std::shared_ptr<LocalLockId> localLockId;
        // Looked up when a key is added: the managers may start after the screen.
        std::function<FobCentralManagerProtocol*()> fobCentralManager;
        std::function<KeyAuthCentralManagerProtocol*()> keyAuthCentralManager;
    };

    // Where the outcome of `pair` goes.
    struct Outcome {
        std::function<void(const std::shared_ptr<User>&)> completeSignIn;
        std::function<void(const PairingError&)> showConfirmRecoveryCodeWithKey;
        std::function<void(const Error&)> onError;
    };

    PairingKeyViewModel(LoginResponse login, std::shared_ptr<DiscoveredDevice> device,
        std::unique_ptr<PairingCentralManager> pairingManager, Services services, QObject* parent = nullptr);
    ~PairingKeyViewModel() override;

    const PairingCentralManager::Progress& progress() const { return m_progress; }
    bool needToEnterRecoveryCode() const { return m_needToEnterRecoveryCode; }
    void setNeedToEnterRecoveryCode(bool need);
    // The vault key the recovery code opened before a first pairing.
    void setVaultKey(std::optional<DecryptedVaultKey> vaultKey) { m_vaultKey = std::move(vaultKey); }
    const std::shared_ptr<DiscoveredDevice>& device() const { return m_device; }
    bool isPairing() const { return m_isPairing; }

    // Runs the whole pairing and hands its outcome on. A call while one runs is ignored: the running
    // one would otherwise lose its answer.
    QCoro::Task<> pair(Outcome outcome);

Q_SIGNALS:
    void progressChanged();
    void needToEnterRecoveryCodeChanged(bool need);

private:
    QCoro::Task<std::shared_ptr<User>> startPairing();
    QCoro::Task<> checkFirstTimePairing();
    // Resolves the running pairing once the key is paired over the radio.
    QCoro::Task<> finishPairing(
        std::shared_ptr<QPromise<std::shared_ptr<User>>> promise, PairingCentralManager::Paired paired);
    QCoro::Task<std::shared_ptr<User>> didPair(std::shared_ptr<Key> key, PairingMode pairingMode);
    QCoro::Task<> pairVaultKey(std::shared_ptr<User> user, std::shared_ptr<Key> key, PairingMode pairingMode);

    LoginResponse m_login;
    std::optional<DecryptedVaultKey> m_vaultKey;
    std::shared_ptr<DiscoveredDevice> m_device;
    std::unique_ptr<PairingCentralManager> m_pairingManager;
    Services m_services;
    PairingCentralManager::Progress m_progress;
    bool m_needToEnterRecoveryCode = false;
    bool m_isPairing = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quillmar
