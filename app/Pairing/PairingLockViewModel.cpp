#include "app/Pairing/PairingLockViewModel.h"

#include <QFuture>
#include <QPointer>
#include <QPromise>

#include "app/KeyAuth/PairingPeripheralManager.h"
#include "core/VaultSessions/VaultKeyService.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Crypto/AesCipherError.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/Timer.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/Lock.h"
#include "core/KeyDevices/SerialNumberStore.h"
#include "core/Networking/SetupError.h"
#include "core/VaultWeb/VaultWebProtocol.h"
#include "platform/Bluetooth/BluetoothRadio.h"

namespace quillmar {

namespace {

const QMLogger& lockPairingLog()
{
    return QMLogger::generic();
}

} // namespace

PairingLockViewModel::PairingLockViewModel(LoginResponse login, LockId lockId, Services services, QObject* parent)
    : PairingLockViewModelProtocol(*services.userStore, services.radio, parent)
    , m_login(std::move(login))
    , m_lockId(std::move(lockId))
    , m_services(std::move(services))
{
    if (!m_services.clock) {
        m_services.clock = std::shared_ptr<Clock>(std::shared_ptr<Clock> {}, &Clock::system());
    }
}

PairingLockViewModel::~PairingLockViewModel()
{
    // Whatever waits on the pairing learns that it ended.
    if (m_pairingManager) {
        m_pairingManager->stop();
    }
}

void PairingLockViewModel::setProgress(Progress progress)
{
    if (m_progress == progress) {
        return;
    }
    m_progress = progress;
    Q_EMIT progressChanged();
}

QCoro::Task<std::shared_ptr<User>> PairingLockViewModel::pairRemoteLock()
{
    QPointer<PairingLockViewModel> self(this);
    const Services services = m_services;
    const LoginResponse login = m_login;
    const LockId lockId = m_lockId;
    auto gathering = gatherKeyMaterial();
    const KeyMaterial material = co_await gathering;
    if (!self) {
        throw PairingError(PairingError::Code::userCancelled);
    }
    auto pairing = pairWithPhone(material);
    std::shared_ptr<User> user = co_await pairing;
    services.userStore->addUser(user);
    // Present whenever the phone paired: the received key fills in a missing one.
    auto setUp = services.vaultKeys->pairKeyAtLock(lockId, login, material.serialNumber, *user->encryptionKey());
    const CachedKeyData cached = co_await setUp;
    services.cachedKeys->saveCachedKeyData(cached);
    co_return user;
}

QCoro::Task<PairingLockViewModel::KeyMaterial> PairingLockViewModel::gatherKeyMaterial()
{
    QPointer<PairingLockViewModel> self(this);
    const Services services = m_services;
    const LoginResponse login = m_login;
    std::shared_ptr<User> user = services.userStore->getUserForEmail(login.email);
    m_user = user;

    std::optional<SerialNumber> serialNumber = user ? user->serialNumber() : std::nullopt;
    if (!serialNumber) {
        serialNumber = services.serialNumbers->serialNumber(login.userId);
    }
    if (!serialNumber) {
        auto request = services.setupWeb->getKeySerialNumber(login.loginId);
        serialNumber = co_await request;
        services.serialNumbers->saveSerialNumber(*serialNumber, login.userId);
    }
    if (user && !user->serialNumber()) {
        user->setSerialNumber(serialNumber);
    }
    if (user && user->encryptionKey()) {
        co_return KeyMaterial { *serialNumber, user->encryptionKey() };
    }
    const std::optional<CachedKeyData> cached = services.cachedKeys->cachedKeyData(login.userId);
    if (!cached) {
        co_return KeyMaterial { *serialNumber, std::nullopt };
    }
    if (self) {
        setProgress({ Progress::Kind::waiting, 0 });
    }
    std::optional<PEM::PublicKey> publicKey;
    try {
        auto request = services.vaultWeb->getVaultPublicKey(login.userId);
        const GetVaultPublicKeyResponse answer = co_await request;
        publicKey = answer.rsaPublicKey;
    } catch (const SetupError& error) {
        if (error.code() != SetupErrorCode::unknownKey) {
            throw;
        }
    }
    if (!publicKey) {
        // No vault yet: nothing for this computer's key to open.
        co_return KeyMaterial { *serialNumber, std::nullopt };
    }
    std::shared_ptr<User> joined;
    try {
        auto joining = services.vaultKeys->addComputerAsKey(*cached, *publicKey, login);
        joined = co_await joining;
    } catch (const AesCipherError&) {
        lockPairingLog().error(u"Failed to setup local lock with cached key data. Deleting cached KEK...");
        services.cachedKeys->deleteItem(cached->userId);
        co_return KeyMaterial { *serialNumber, std::nullopt };
    }
    if (user) {
        user->setEncryptionKey(joined->encryptionKey());
    }
    co_return KeyMaterial { *serialNumber, joined->encryptionKey() };
}

QCoro::Task<std::shared_ptr<User>> PairingLockViewModel::pairWithPhone(KeyMaterial material)
{
    const std::shared_ptr<platform::BluetoothRadio> radio = m_services.radio ? m_services.radio() : nullptr;
    // A pairing started again ends the one before, which then hears it was called off.
    if (m_pairingManager) {
        m_pairingManager->stop();
        m_pairingManager.reset();
    }
    ++m_pairings;
    if (radio) {
        m_pairingManager
            = PairingPeripheralManager::make(*radio, material.serialNumber, m_lockId, material.encryptionKey);
    }
    if (!m_pairingManager) {
        throw PairingPeripheralManager::PairingError(
            PairingPeripheralManager::PairingError::Code::unlikelyError, QStringLiteral("No pairing peripheral"));
    }
    auto promise = std::make_shared<QPromise<std::shared_ptr<User>>>();
    promise->start();
    QFuture<std::shared_ptr<User>> future = promise->future();
    const QPointer<PairingLockViewModel> self(this);
    m_pairingManager->setProgress([self](float fraction) {
        if (self) {
            self->setProgress({ Progress::Kind::progress, fraction });
        }
    });
    m_pairingManager->setCompletion([self, promise](PairingPeripheralManager::Result result) {
        if (!self) {
            promise->setException(std::make_exception_ptr(PairingError(PairingError::Code::userCancelled)));
            promise->finish();
            return;
        }
        if (const auto& error = result.error()) {
            if (error->code() == PairingPeripheralManager::PairingError::Code::userCancelled) {
                promise->setException(std::make_exception_ptr(PairingError(PairingError::Code::userCancelled)));
            } else {
                lockPairingLog().error(u"Failed to pair a lock: %{public}@", { error->userMessage() });
                promise->setException(std::make_exception_ptr(*error));
                if (self->m_pairingManager) {
                    self->m_pairingManager->stop();
                }
            }
            promise->finish();
            return;
        }
        const PairingPeripheralManager::Paired& paired = *result.paired();
        std::shared_ptr<User> user = self->m_user;
        if (!user) {
            user = User::make(self->m_login, paired.lock->serialNumber(), paired.encryptionKey);
        }
        if (!user->encryptionKey()) {
            user->setEncryptionKey(paired.encryptionKey);
        }
        user->addLock(paired.lock);
        self->m_user = user;
        self->setProgress({ Progress::Kind::finishing, 0 });
        promise->addResult(user);
        promise->finish();
    });
    if (m_pairingManager->radioState() == platform::BluetoothRadio::State::poweredOn) {
        m_pairingManager->start();
    }
    std::shared_ptr<User> user = co_await future;
    if (!user) {
        throw PairingError(PairingError::Code::userCancelled);
    }
    co_return user;
}

void PairingLockViewModel::stopPairing()
{
    if (!m_pairingManager) {
        return;
    }
    m_pairingManager->stop();
    // The phone sees the placeholder a while before the peripheral goes; a pairing started since
    // keeps its own.
    const quint64 stopped = m_pairings;
    Timer* release = m_services.clock->createTimer(this);
    release->setSingleShot(true);
    connect(release, &Timer::timeout, this, [this, release, stopped] {
        release->deleteLater();
        if (m_pairings == stopped) {
            m_pairingManager.reset();
        }
    });
    release->start(ReleaseDelay);
}

} // namespace quillmar
