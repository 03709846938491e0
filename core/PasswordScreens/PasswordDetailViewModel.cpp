#include "core/PasswordScreens/PasswordDetailViewModel.h"

#include "base/QMLogger.h"
#include "core/Account/VaultObjectProtectedItem.h"
#include "core/Account/User.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultSessions/VaultSessionManagerError.h"

namespace quillmar {

PasswordDetailViewModel::PasswordDetailViewModel(
    std::shared_ptr<VaultObject> vaultObject, std::shared_ptr<User> user, Services services, QObject* parent)
    : QObject(parent)
    , m_vaultObject(std::move(vaultObject))
    , m_user(std::move(user))
    , m_services(std::move(services))
    , m_twoFactor(new TwoFactorChecker(m_user, m_services.settings, m_services.makeBiometric, this))
{
}

void PasswordDetailViewModel::handleSecureFieldAction(SecureFieldAction action, std::function<void()> callback)
{
    // The usage task holds the item and the user on its own, so it finishes after the screen went.
    auto work = [action, callback = std::move(callback), object = m_vaultObject, user = m_user] {
        callback();
        if (action == SecureFieldAction::copyPassword) {
            runDetached(recordCopyUsage(object, user), QMLogger::generic(), QStringLiteral("recording a copy"));
        }
    };
    m_twoFactor->checkTwoFactorPin(VaultObjectProtectedItem(*m_vaultObject), std::move(work));
}

QCoro::Task<> PasswordDetailViewModel::recordCopyUsage(std::shared_ptr<VaultObject> object, std::shared_ptr<User> user)
{
    const QList<CredWeb> webs = object->allCredWebs();
    const std::optional<QString> url = webs.isEmpty() ? std::nullopt : std::optional(webs.first().url());
    object->updateUsage(UsageHistoryItem(object->userId(), url));
    try {
        const auto manager = std::dynamic_pointer_cast<VaultSessionManager>(user->sessionManager());
        if (!manager) {
            // Signed out (or never opened): no vault to save into.
            throw VaultSessionManagerError(VaultSessionManagerError::Code::needLogin);
        }
        auto task = manager->updateVaultObjects({ object });
        co_await task;
    } catch (const std::exception& error) {
        // The username identifies the item to its holder only: both arguments stay private.
        const QString item = object->credId().uuidString() + QStringLiteral(": ") + object->username();
        QMLogger::generic().error(u"Failed to update usage of %s: %@", { item, error });
    }
}

} // namespace quillmar
