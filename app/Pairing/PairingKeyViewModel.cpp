#include "app/Pairing/PairingKeyViewModel.h"

#include <QFuture>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorofuture.h>

#include "app/KeyAuth/DiscoveredDevice.h"
#include "app/Pairing/PairingKeyService.h"
#include "app/KeyAuth/KeyAuthCentralManagerProtocol.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/FobCentral/FobCentralManagerProtocol.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/KeyDevices/QuillmarGo.h"

namespace quillmar {

namespace {

const QMLogger& pairingKeyLog()
{
    return QMLogger::keyPair();
}

} // namespace

PairingKeyViewModel::PairingError PairingKeyViewModel::PairingError::needRecoveryCode(
    std::shared_ptr<User> user, std::shared_ptr<Key> key, PEM::PublicKey publicKey, bool isFirstTime)
{
    PairingError error(Code::needRecoveryCode, QStringLiteral("The recovery code is needed to finish pairing"));
    error.m_user = std::move(user);
    error.m_key = std::move(key);
    error.m_publicKey = std::move(publicKey);
    error.m_isFirstTime = isFirstTime;
    return error;
}

PairingKeyViewModel::PairingError PairingKeyViewModel::PairingError::needRecoveryCodeForFirstTimePair()
{
    return PairingError(Code::needRecoveryCodeForFirstTimePair,
        QStringLiteral("The recovery code is needed before pairing the first key"));
}

PairingKeyViewModel::PairingKeyViewModel(LoginResponse login, std::shared_ptr<DiscoveredDevice> device,
    std::unique_ptr<PairingCentralManager> pairingManager, Services services, QObject* parent)
    : QObject(parent)
    , m_login(std::move(login))
    , m_device(std::move(device))
    , m_pairingManager(std::move(pairingManager))
    , m_services(std::move(services))
{
}

PairingKeyViewModel::~PairingKeyViewModel()
{
    *m_alive = false;
}

void PairingKeyViewModel::setNeedToEnterRecoveryCode(bool need)
{
    if (m_needToEnterRecoveryCode != need) {
        m_needToEnterRecoveryCode = need;
        Q_EMIT needToEnterRecoveryCodeChanged(need);
    }
}

QCoro::Task<> PairingKeyViewModel::pair(Outcome outcome)
{
    if (m_isPairing) {
        pairingKeyLog().info(u"Pairing is already running");
        co_return;
    }
    m_isPairing = true;
    const std::shared_ptr<bool> alive = m_alive;
    std::shared_ptr<User> user;
    std::optional<PairingError> recovery;
    // Kept whole, so the error reaches the screen with its own title.
    std::exception_ptr failure;
    try {
        auto pairing = startPairing();
        user = co_await pairing;
    } catch (const PairingError& error) {
        recovery = error;
    } catch (const Error&) {
        failure = std::current_exception();
    } catch (const std::exception& error) {
        failure = std::make_exception_ptr(Error(describeException(error)));
    }
    if (!*alive) {
        co_return;
    }
    m_isPairing = false;
    if (user) {
        outcome.completeSignIn(user);
    } else if (recovery && recovery->code() == PairingError::Code::needRecoveryCode) {
        outcome.showConfirmRecoveryCodeWithKey(*recovery);
    } else if (recovery) {
        setNeedToEnterRecoveryCode(true);
    } else if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const Error& error) {
            outcome.onError(error);
        }
    }
}

QCoro::Task<std::shared_ptr<User>> PairingKeyViewModel::startPairing()
{
    if (m_device->pairingMode() == PairingMode::firstTime && !m_vaultKey) {
        auto check = checkFirstTimePairing();
        co_await check;
    }
    // Only the manager's callbacks hold the promise: should the manager go before it answers (the
    // screen closed mid-pairing), the promise goes with them and cancels the wait below, which would
    // otherwise keep this coroutine, and all it holds, for good.
    QFuture<std::shared_ptr<User>> future;
    {
        auto promise = std::make_shared<QPromise<std::shared_ptr<User>>>();
        promise->start();
        future = promise->future().onCanceled([] { return std::shared_ptr<User>(); });
        const QPointer<PairingKeyViewModel> self(this);
        m_pairingManager->startPairing(
            [self](const PairingCentralManager::Progress& progress) {
                if (self) {
                    self->m_progress = progress;
                    Q_EMIT self->progressChanged();
                }
            },
            [self, promise](const PairingCentralManager::Result& result) {
                if (const auto* error = std::get_if<PairingCentralManager::PairingError>(&result)) {
                    pairingKeyLog().fault(u"Failed to pair key: %{public}@", { error->userMessage() });
                    promise->setException(std::make_exception_ptr(*error));
                    promise->finish();
                    return;
                }
                if (!self) {
                    return;
                }
                const auto paired = std::get<PairingCentralManager::Paired>(result);
                // The rest runs on its own turn of the event loop, outside the radio's callback.
                QTimer::singleShot(0, self, [self, promise, paired] { self->finishPairing(promise, paired); });
            });
    }
    std::shared_ptr<User> user = co_await future;
    if (!user) {
        throw Error(QStringLiteral("Pairing ended"));
    }
    co_return user;
}

QCoro::Task<> PairingKeyViewModel::finishPairing(
    std::shared_ptr<QPromise<std::shared_ptr<User>>> promise, PairingCentralManager::Paired paired)
{
    try {
        auto finishing = didPair(paired.key, paired.mode);
        std::shared_ptr<User> user = co_await finishing;
        promise->addResult(user);
    } catch (...) {
        promise->setException(std::current_exception());
    }
    promise->finish();
}

QCoro::Task<> PairingKeyViewModel::checkFirstTimePairing()
{
    // Without this computer's lock id (the keychain could not be read) there is nothing to open the
    // vault session with: stop before asking the service anything.
    const std::optional<LockId> lockId = m_services.localLockId ? m_services.localLockId->value() : std::nullopt;
    if (!lockId) {
        pairingKeyLog().error(u"Failed to check the first pairing: %{public}@", { QStringLiteral("no local lock id") });
        throw Error(QStringLiteral("This computer's lock id could not be read from the keychain"));
    }
    PairingKeyService service(m_login, m_services.vaultWeb, m_services.cachedKeys, m_services.vaultKeyService);
    try {
        auto check = service.checkFirstTimePair(*lockId);
        co_await check;
    } catch (const PairingKeyService::PairingError& error) {
        if (error.code() == PairingKeyService::PairingError::Code::firstTimeAbort_1a
            || error.code() == PairingKeyService::PairingError::Code::failedToDecryptWithCachedKeyData_1b) {
            throw PairingError::needRecoveryCodeForFirstTimePair();
        }
        throw;
    }
}

QCoro::Task<std::shared_ptr<User>> PairingKeyViewModel::didPair(std::shared_ptr<Key> key, PairingMode pairingMode)
{
    std::shared_ptr<User> user = m_services.userStore->getUserForEmail(m_login.email);
    if (!user) {
        // Signing in adds the new account to the store.
        user = User::make(m_login);
    }
    auto pairing = pairVaultKey(user, key, pairingMode);
    co_await pairing;
    user->addKey(key);
    if (const auto phone = std::dynamic_pointer_cast<QuillmarGo>(key)) {
        if (KeyAuthCentralManagerProtocol* central
            = m_services.keyAuthCentralManager ? m_services.keyAuthCentralManager() : nullptr) {
            // Not awaited: the sign-in goes on while the key-authentication central takes the key up.
            [](KeyAuthCentralManagerProtocol* target, std::shared_ptr<QuillmarGo> added) -> QCoro::Task<> {
                try {
                    auto adding = target->addKey(added);
                    co_await adding;
                } catch (const std::exception& error) {
                    pairingKeyLog().error(u"Failed to add key: %{public}@", { describeException(error) });
                }
            }(central, phone);
        }
    }
    if (const auto fob = std::dynamic_pointer_cast<Fob>(key)) {
        if (FobCentralManagerProtocol* central
            = m_services.fobCentralManager ? m_services.fobCentralManager() : nullptr) {
            central->didAddFob(fob);
        }
    }
    co_return user;
}

QCoro::Task<> PairingKeyViewModel::pairVaultKey(
    std::shared_ptr<User> user, std::shared_ptr<Key> key, PairingMode pairingMode)
{
    PairingKeyService service(m_login, m_services.vaultWeb, m_services.cachedKeys, m_services.vaultKeyService);
    std::optional<PairingKeyService::PairingError> failure;
    try {
        if (pairingMode == PairingMode::additional) {
            auto pairing = service.additionalPair(key);
            co_await pairing;
        } else {
            auto pairing = service.firstTimePair(key, m_vaultKey);
            co_await pairing;
        }
    } catch (const PairingKeyService::PairingError& error) {
        failure = error;
    }
    if (!failure) {
        co_return;
    }
    pairingKeyLog().fault(u"Failed to pair vault key: %{public}s", { failure->userMessage() });
    switch (failure->code()) {
    case PairingKeyService::PairingError::Code::firstTimeAbort_1a:
    case PairingKeyService::PairingError::Code::failedToDecryptWithCachedKeyData_1b:
        throw PairingError::needRecoveryCode(user, key, *failure->publicKey(), true);
    case PairingKeyService::PairingError::Code::keyEncryptionKeyCantDecrypt_2a:
        throw PairingError::needRecoveryCode(user, key, *failure->publicKey(), false);
    case PairingKeyService::PairingError::Code::noPublickeyWithAdditionalPair_2b:
        break;
    }
    throw *failure;
}

} // namespace quillmar
