#include "app/Shell/AppManager.h"

#include <QPointer>
#include <QTimer>

#include "core/KeyDevices/SetupWebClient.h"
#include "core/FobCentral/FobCentralManagerProtocol.h"
#include "app/KeyAuth/KeyAuthCentralManagerProtocol.h"
#include "app/KeyAuth/KeyAuthPeripheralManagerProtocol.h"
#include "app/Shell/Migrator.h"
#include "app/Shell/ShellKeys.h"
#include "core/VaultSessions/VaultStateManagerProtocol.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/DetachedTask.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/KeyDevices/Lock.h"
#include "core/KeyDevices/QuillmarGo.h"

namespace quillmar {

namespace appmanager_detail {

// One "remove-key-from-lock" request to send: the key's serial number and the lock it opens (none
// when this computer's lock id could not be read).
struct Detachment {
    SerialNumber keyId;
    std::optional<LockId> lockId;
};

QCoro::Task<> detachAll(std::shared_ptr<NetworkingClient> client, LoginId loginId, QList<Detachment> detachments)
{
    SetupWebClient web(std::move(client));
    for (const Detachment& detachment : detachments) {
        if (!detachment.lockId) {
            QMLogger::generic().error(
                u"Removing keys from locks stopped: no lock id for %{public}@", { detachment.keyId.description() });
            co_return;
        }
        try {
            auto request = web.removeKeyFromLock(loginId, detachment.keyId, *detachment.lockId);
            co_await request;
        } catch (const std::exception& error) {
            QMLogger::generic().error(u"Removing keys from locks stopped: %{public}@", { error });
            co_return;
        }
    }
}

} // namespace appmanager_detail

AppManager::AppManager(Services services, QObject* parent, Defer deferManagers)
    : QObject(parent)
    , m_services(std::move(services))
    , m_deferManagers(std::move(deferManagers))
{
    Migrator { m_services.userStore, m_services.appSettings }.migrate();
    startUserSessions();
    m_addQuillmarObservation = NotificationCenter::defaultCenter().observe(
        ShellNotifications::addQuillmar.toString(), this, [this](const Notification&) { addKeyForActiveUser(); });
}

AppManager::~AppManager() = default;

void AppManager::setShowOnboarding(bool show)
{
    if (m_showOnboarding == show) {
        return;
    }
    m_showOnboarding = show;
    Q_EMIT showOnboardingChanged(show);
}

void AppManager::openOnboarding(OnboardingType type)
{
    // The type is written in the same turn, before any presenter runs, so the flow built is this one.
    m_onboardingType = std::move(type);
    setShowOnboarding(true);
}

void AppManager::startUserSessions()
{
    if (m_services.userStore->activeUser()) {
        for (const std::shared_ptr<User>& user : m_services.userStore->users()) {
            user->startSession();
        }
        if (m_deferManagers) {
            m_deferManagers([self = QPointer<AppManager>(this)] {
                if (self) {
                    self->startBluetoothManagers();
                }
            });
        } else {
            startBluetoothManagers();
        }
    }
    m_vaultStateManager = m_services.vaultStateManager();
}

void AppManager::startBluetoothManagers()
{
    if (m_services.userStore->hasAnyFob()) {
        m_services.fobCentralManager();
    }
    if (m_services.userStore->hasAnyLock()) {
        m_services.keyAuthPeripheralManager();
    }
    if (m_services.userStore->hasAnyQuillmarGo()) {
        m_services.keyAuthCentralManager();
    }
}

void AppManager::completeSignIn(const std::shared_ptr<User>& user)
{
    user->passwordConfirmed();
    m_services.userStore->addUser(user);
    user->startSession();
    startBluetoothManagers();
    setShowOnboarding(false);
}

void AppManager::deleteLockable(const std::shared_ptr<Lockable>& lockable, User& user)
{
    if (const auto lock = std::dynamic_pointer_cast<Lock>(lockable)) {
        m_services.keyAuthPeripheralManager()->deleteLock(lock);
        m_services.userStore->deleteLockable(*lock, user);
    } else if (const auto key = std::dynamic_pointer_cast<Key>(lockable)) {
        deleteKey(key, user);
    }
}

void AppManager::deleteKey(const std::shared_ptr<Key>& key, User& user)
{
    if (const auto phone = std::dynamic_pointer_cast<QuillmarGo>(key)) {
        m_services.keyAuthCentralManager()->deleteKey(phone);
    }
    m_services.userStore->deleteLockable(*key, user);
    // After the removal, so that the fob central sees whether any key is left to scan for.
    if (const auto fob = std::dynamic_pointer_cast<Fob>(key)) {
        m_services.fobCentralManager()->didRemoveFob(fob);
    }
}

void AppManager::logout(const std::shared_ptr<User>& user, const std::optional<LoginId>& loginId)
{
    if (loginId) {
        removeKeysFromLocks(*user, *loginId);
    }
    // Copies: each removal changes the user's lists.
    const QList<std::shared_ptr<Lock>> locks = user->locks();
    for (const std::shared_ptr<Lock>& lock : locks) {
        m_services.keyAuthPeripheralManager()->deleteLock(lock);
        m_services.userStore->deleteLockable(*lock, *user);
    }
    const QList<std::shared_ptr<Key>> keys = user->keys();
    for (const std::shared_ptr<Key>& key : keys) {
        deleteKey(key, *user);
    }
    m_services.userStore->logout(*user);
}

void AppManager::removeKeysFromLocks(const User& user, const LoginId& loginId)
{
    QList<appmanager_detail::Detachment> detachments;
    for (const std::shared_ptr<Key>& key : user.keys()) {
        detachments.append({ key->serialNumber(), key->lockId() });
    }
    for (const std::shared_ptr<Lock>& lock : user.locks()) {
        detachments.append({ lock->serialNumber(), lock->lockId() });
    }
    if (const std::optional<SerialNumber> serial = user.serialNumber()) {
        detachments.append({ *serial, m_services.localLockId->value() });
    }
    if (detachments.isEmpty()) {
        return;
    }
    // After this turn, so the local removal that follows is complete before the first request.
    QTimer::singleShot(0, this, [client = m_services.networkClient, loginId, detachments] {
        runDetached(appmanager_detail::detachAll(client, loginId, detachments), QMLogger::generic(),
            QStringLiteral("Removing keys from locks"));
    });
}

void AppManager::addKeyForActiveUser()
{
    if (const std::shared_ptr<User> user = m_services.userStore->activeUser()) {
        openOnboarding(OnboardingType::addKey(user->email()));
    }
}

} // namespace quillmar
