#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "app/Pairing/PairingLockViewModelProtocol.h"
#include "core/Account/LoginResponse.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/KeyDevices/SerialNumber.h"

namespace quillmar {

class CachedKeyStore;
class Clock;
class PairingPeripheralManager;
class SerialNumberStore;
class SetupWebClient;
class UserStore;
class VaultKeyService;
class VaultWebProtocol;

// Pairs this computer, as a lock, with a phone running the phone-key application: gathers the
// account's key serial number (and this computer's key when it has one), runs the pairing
// peripheral until the phone has paired, records the lock on the account, finishes the lock's vault
// set-up at the service and keeps the resulting key data.
class PairingLockViewModel : public PairingLockViewModelProtocol {
    Q_OBJECT

public:
    struct Services {
        std::shared_ptr<UserStore> userStore;
        std::shared_ptr<SetupWebClient> setupWeb;
        std::shared_ptr<VaultWebProtocol> vaultWeb;
        std::shared_ptr<VaultKeyService> vaultKeys;
        std::shared_ptr<SerialNumberStore> serialNumbers;
        std::shared_ptr<CachedKeyStore> cachedKeys;
        RadioSource radio;
        std::shared_ptr<Clock> clock;
    };

    // How long the peripheral stays after `stopPairing()`, so the phone sees the pairing end.
    static constexpr std::chrono::seconds ReleaseDelay { 10 };

    PairingLockViewModel(LoginResponse login, LockId lockId, Services services, QObject* parent = nullptr);
    ~PairingLockViewModel() override;

    Progress progress() const override { return m_progress; }
    QCoro::Task<std::shared_ptr<User>> pairRemoteLock() override;
    void stopPairing() override;

    const std::shared_ptr<User>& user() const { return m_user; }
    PairingPeripheralManager* pairingManager() const { return m_pairingManager.get(); }

private:
    struct KeyMaterial {
        SerialNumber serialNumber;
        std::optional<EncryptionKey> encryptionKey;
    };

    QCoro::Task<KeyMaterial> gatherKeyMaterial();
    QCoro::Task<std::shared_ptr<User>> pairWithPhone(KeyMaterial material);
    void setProgress(Progress progress);

    LoginResponse m_login;
    LockId m_lockId;
    Services m_services;
    Progress m_progress { Progress::Kind::waiting, 0 };
    std::shared_ptr<User> m_user;
    std::unique_ptr<PairingPeripheralManager> m_pairingManager;
    // Counts the peripherals made, so a delayed release knows whether its own is still the one held.
    quint64 m_pairings = 0;
};

} // namespace quillmar
