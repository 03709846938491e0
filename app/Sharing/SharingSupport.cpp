#include "app/Sharing/SharingSupport.h"

#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Analytics/QMEventLogger.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultSessions/VaultSessionManagerError.h"

namespace quillmar::SharingSupport {

namespace {

QCoro::Task<> saveTimestamp(
    std::shared_ptr<VaultSessionManager> manager, std::shared_ptr<VaultObject> vaultObject, QString failureFormat)
{
    try {
        auto saving = manager->updateVaultObjects({ vaultObject });
        co_await saving;
    } catch (const std::exception& error) {
        QMLogger::generic().error(failureFormat, { error });
    }
}

} // namespace

std::shared_ptr<VaultSessionManager> sessionManagerOf(User& user)
{
    auto manager = std::dynamic_pointer_cast<VaultSessionManager>(user.sessionManager());
    if (!manager) {
        throw VaultSessionManagerError(VaultSessionManagerErrorCode::needLogin);
    }
    return manager;
}

QCoro::Task<> logEvent(LogEventRequest::Event event, std::shared_ptr<User> user,
    std::shared_ptr<NetworkingClient> client, std::shared_ptr<VaultObject> vaultObject)
{
    std::shared_ptr<VaultSessionManager> manager;
    try {
        manager = sessionManagerOf(*user);
    } catch (const std::exception&) {
        co_return;
    }
    auto reporting = QMEventLogger::logEvent(event, user->id(), manager, client, *vaultObject);
    co_await reporting;
}

void recordRecipient(VaultObject& vaultObject, const VaultUser& recipient)
{
    QList<VaultUser> users = vaultObject.users();
    users.append(recipient);
    vaultObject.setUsers(users);
}

void refreshTimestamp(std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject, QString failureFormat)
{
    vaultObject->updateTimestamp();
    std::shared_ptr<VaultSessionManager> manager;
    try {
        manager = sessionManagerOf(*user);
    } catch (const std::exception& error) {
        QMLogger::generic().error(failureFormat, { error });
        return;
    }
    runDetached(saveTimestamp(std::move(manager), std::move(vaultObject), std::move(failureFormat)),
        QMLogger::generic(), QStringLiteral("Timestamp save"));
}

} // namespace quillmar::SharingSupport
