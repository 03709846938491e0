#include "app/Sharing/EditShareVaultViewModel.h"

#include <qcoro/qcorosignal.h>

#include "app/Sharing/SharingSupport.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

EditShareVaultViewModel::EditShareVaultViewModel(
    std::shared_ptr<User> user, VaultUser recipient, SharingServices services)
    : m_user(std::move(user))
    , m_recipient(std::move(recipient))
    , m_services(std::move(services))
    , m_permission(m_recipient.permission())
{
}

void EditShareVaultViewModel::setPermission(VaultUser::PermissionOptions permission)
{
    if (permission != m_permission) {
        m_permission = permission;
        Q_EMIT permissionChanged();
    }
}

void EditShareVaultViewModel::updatePermission(std::shared_ptr<VaultObject> vaultObject)
{
    if (m_permission == m_recipient.permission()) {
        return;
    }
    runDetached(sendPermissionChange(std::move(vaultObject)), QMLogger::generic(), QStringLiteral("Permission change"));
}

void EditShareVaultViewModel::cancelRemoval()
{
    setPermission(m_recipient.permission());
}

QCoro::Task<> EditShareVaultViewModel::sendPermissionChange(std::shared_ptr<VaultObject> vaultObject)
{
    auto sending = send(std::move(vaultObject), m_permission);
    co_await sending;
}

QCoro::Task<> EditShareVaultViewModel::stopSharing(std::shared_ptr<VaultObject> vaultObject)
{
    const auto self = shared_from_this();
    auto sending = send(vaultObject, VaultUser::PermissionOptions::dunked);
    if (co_await sending) {
        auto reporting = SharingSupport::logEvent(
            LogEventRequest::Event::password_unsharing, m_user, m_services.networkClient, vaultObject);
        co_await reporting;
    }
}

QCoro::Task<bool> EditShareVaultViewModel::send(
    std::shared_ptr<VaultObject> vaultObject, VaultUser::PermissionOptions permission)
{
    const auto self = shared_from_this();
    while (m_sending) {
        co_await qCoro(this, &EditShareVaultViewModel::changeFinished);
    }
    m_sending = true;
    bool accepted = false;
    try {
        const std::shared_ptr<VaultSessionManager> manager = SharingSupport::sessionManagerOf(*m_user);
        auto sharing = manager->shareVault(vaultObject, m_recipient.userId(), permission, m_recipient.email());
        co_await sharing;
        accepted = true;
    } catch (const std::exception& error) {
        BannerView::showError(error);
    }
    if (accepted) {
        // What was sent, not what the menu shows by now: a later choice records itself.
        m_recipient.setPermission(permission);
        vaultObject->updateUser(m_recipient);
        Q_EMIT recipientChanged();
    } else {
        setPermission(m_recipient.permission());
    }
    m_sending = false;
    Q_EMIT changeFinished();
    co_return accepted;
}

} // namespace quillmar
